// Page tests wait for text that a loaded machine may take seconds to render;
// the one-second default of the testing library's find queries is too tight here.
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 5_000 });
