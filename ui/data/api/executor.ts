// The one road from the front end to the workspace database. Every statement of
// every repository goes through a `WorkspaceDbExecutor`, which turns it into one
// call of `workspace_db_select` or `workspace_db_execute`.
//
// Statements number their parameters `$1`, `$2`, ... (a number may repeat and
// need not be in ascending order), bind only JSON scalars, and hold one statement
// each; there are no transactions across calls. The executor catches nothing: a
// failed command rejects with the native sentence unchanged.
import { invoke } from "../../bridge";

export type BindValue = string | number | boolean | null;
export type DbValue = string | number | null;
export type DbRow = Record<string, DbValue>;

export interface DbExecuteResult {
  rowsAffected: number;
  lastInsertRowid: number;
}

export interface WorkspaceDbExecutor {
  select<T extends DbRow = DbRow>(query: string, bindValues?: readonly BindValue[]): Promise<T[]>;
  execute(query: string, bindValues?: readonly BindValue[]): Promise<DbExecuteResult>;
}

export type ExecutorFactory = () => Promise<WorkspaceDbExecutor>;

class CommandExecutor implements WorkspaceDbExecutor {
  select<T extends DbRow = DbRow>(query: string, bindValues: readonly BindValue[] = []): Promise<T[]> {
    return invoke<T[]>("workspace_db_select", { query, bindValues });
  }

  execute(query: string, bindValues: readonly BindValue[] = []): Promise<DbExecuteResult> {
    return invoke<DbExecuteResult>("workspace_db_execute", { query, bindValues });
  }
}

let sharedExecutor: WorkspaceDbExecutor | null = null;

export async function getWorkspaceDbExecutor(): Promise<WorkspaceDbExecutor> {
  sharedExecutor ??= new CommandExecutor();
  return sharedExecutor;
}

// Forgets the shared executor; the storage page calls this before database files
// are removed so that nothing keeps using the old one.
export function resetWorkspaceDbExecutor(): void {
  sharedExecutor = null;
}
