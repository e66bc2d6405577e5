// The hub's task read for its scope: every task for All Work, or one
// project's. The route starts it as the navigation begins and the page joins
// it, so both must name the same scope under the same key.
import { queryOptions } from "@tanstack/react-query";
import { taskQueryKeys } from "../../workspace/work-items/task-mutations";
import { taskService } from "../../workspace/work-items/task-service";

export const hubTasksQuery = (scopeProjectId: string | null) =>
  queryOptions({
    queryKey: [...taskQueryKeys.project(scopeProjectId ?? ""), "hub"],
    queryFn: () => taskService.listTasks(scopeProjectId ?? ""),
  });
