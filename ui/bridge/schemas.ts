// The schema library every check of an answer or an address uses: its small,
// function-style build, whose unused schema kinds stay out of the first chunk,
// with its English messages, and told not to compile validators at run time
// (the page's content security policy has no 'unsafe-eval').
import { z } from "zod/mini";
import en from "zod/v4/locales/en.js";

z.config({ ...en(), jitless: true });

export { z };
