import { exposeChatClientToAutomation } from "./assistant/automation-hooks";
import { startFrontEnd } from "./shell/entry";

exposeChatClientToAutomation();
startFrontEnd(document.getElementById("root"));
