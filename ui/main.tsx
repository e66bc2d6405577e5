import { startFrontEnd } from "./shell/entry";

startFrontEnd(document.getElementById("root"));
