export interface FakeTrendsPython {
  python: string;
  installed(): boolean;
  log(): string;
}

export function installFakeTrendsPython(dataHome: string, options?: { installed?: boolean }): FakeTrendsPython;
