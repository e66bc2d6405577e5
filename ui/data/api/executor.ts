// The one road from the front end to the workspace database. Every statement of
// every repository goes through a `WorkspaceDbExecutor`, which turns it into one
// call of `workspace_db_select` or `workspace_db_execute`, or a list of writes
// into one call of `workspace_db_execute_batch`.
//
// Statements number their parameters `$1`, `$2`, ... (a number may repeat and
// need not be in ascending order), bind only JSON scalars, and hold one statement
// each. Separate calls share no transaction; a batch is one: it applies every
// statement or, on the first failure, none. The executor catches nothing: a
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

export interface BatchStatement {
  query: string;
  bindValues?: readonly BindValue[];
}

export interface WorkspaceDbExecutor {
  select<T extends DbRow = DbRow>(query: string, bindValues?: readonly BindValue[]): Promise<T[]>;
  execute(query: string, bindValues?: readonly BindValue[]): Promise<DbExecuteResult>;
  // The counts of every statement, in order. A batch may not begin, commit or
  // roll back a transaction of its own.
  executeBatch(statements: readonly BatchStatement[]): Promise<DbExecuteResult[]>;
}

export type ExecutorFactory = () => Promise<WorkspaceDbExecutor>;

const dbRowsSchema = z.array(z.record(z.string(), z.union([z.string(), z.number(), z.null()])));

// The rows in one pass over their values, without the copy the schema makes:
// for a read of every task the schema's walk cost more than the read itself.
// It is stricter than the schema (plain objects, finite numbers), so whatever
// it refuses still gets the schema's own sentence.
const isDbValue = (value: unknown) =>
  value === null || typeof value === "string" || (typeof value === "number" && Number.isFinite(value));
function isRowList(answer: unknown): answer is DbRow[] {
  if (!Array.isArray(answer)) return false;
  for (const row of answer as unknown[]) {
    if (typeof row !== "object" || row === null || Object.getPrototypeOf(row) !== Object.prototype) return false;
    const record = row as Record<string, unknown>;
    for (const key in record) if (!isDbValue(record[key])) return false;
  }
  return true;
}
const executeResultSchema = z.object({ rowsAffected: z.number(), lastInsertRowid: z.number() });
const batchResultSchema = z.array(executeResultSchema);

class CommandExecutor implements WorkspaceDbExecutor {
  // The rows are checked as rows of scalars; which columns a query selects is
  // the caller's to name through `T`.
  async select<T extends DbRow = DbRow>(query: string, bindValues: readonly BindValue[] = []): Promise<T[]> {
    return (await invokeChecked("workspace_db_select", { query, bindValues }, dbRowsSchema, isRowList)) as T[];
  }

  execute(query: string, bindValues: readonly BindValue[] = []): Promise<DbExecuteResult> {
    return invokeChecked("workspace_db_execute", { query, bindValues }, executeResultSchema);
  }

  async executeBatch(statements: readonly BatchStatement[]): Promise<DbExecuteResult[]> {
    if (statements.length === 0) return [];
    const list = statements.map(({ query, bindValues = [] }) => ({ query, bindValues }));
    return invokeChecked("workspace_db_execute_batch", { statements: list }, batchResultSchema);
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
