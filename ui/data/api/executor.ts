// The one road from the front end to the workspace database. Every statement of
// every repository goes through a `WorkspaceDbExecutor`, which turns it into one
// call of `workspace_db_select` or `workspace_db_execute`.
//
// Statements number their parameters `$1`, `$2`, ... (a number may repeat and
// need not be in ascending order), bind only JSON scalars, and hold one statement
// each; there are no transactions across calls. The executor catches nothing: a
// failed command rejects with the native sentence unchanged, and an answer that
// is not rows of scalars (or the change counts) rejects at once.
import { invokeChecked, z } from "../../bridge";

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

const dbRowsSchema = z.array(z.record(z.string(), z.union([z.string(), z.number(), z.null()])));
const executeResultSchema = z.object({ rowsAffected: z.number(), lastInsertRowid: z.number() });

class CommandExecutor implements WorkspaceDbExecutor {
  // The rows are checked as rows of scalars; which columns a query selects is
  // the caller's to name through `T`.
  async select<T extends DbRow = DbRow>(query: string, bindValues: readonly BindValue[] = []): Promise<T[]> {
    return (await invokeChecked("workspace_db_select", { query, bindValues }, dbRowsSchema)) as T[];
  }

  execute(query: string, bindValues: readonly BindValue[] = []): Promise<DbExecuteResult> {
    return invokeChecked("workspace_db_execute", { query, bindValues }, executeResultSchema);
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
