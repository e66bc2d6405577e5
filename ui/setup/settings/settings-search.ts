// The search value of the settings page: `category` names the category it
// opens on. Kept apart from the page so the route table can validate it
// without loading the page itself.
import { z } from "../../bridge";

export const settingsSearchSchema = z.object({ category: z.catch(z.optional(z.string()), undefined) });
