// The two setter shapes most slice fields share. Each leaves the state object
// itself in place when the new value equals the current one, so readers that
// select a field are not woken.
export type SliceSet<S> = (update: (state: S) => S | Partial<S>) => void;

// Sets one field unless it already holds the value.
export const fieldSetter =
  <S>(set: SliceSet<S>) =>
  <K extends keyof S>(key: K) =>
  (value: S[K]) =>
    set((state) => (Object.is(state[key], value) ? state : ({ [key]: value } as unknown as Partial<S>)));

// Sets one entry of a record field unless it already holds the value.
export const entrySetter =
  <S>(set: SliceSet<S>) =>
  <K extends keyof S>(key: K, id: string, value: unknown) =>
    set((state) => {
      const map = state[key] as Record<string, unknown>;
      return Object.is(map[id], value) && id in map
        ? state
        : ({ [key]: { ...map, [id]: value } } as unknown as Partial<S>);
    });
