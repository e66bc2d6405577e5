// The window event by which the settings page asks the running tour to start
// again. It lives beside the tour so the tour, which every start mounts, does
// not bring the settings page with it.
export const productTourRedoEvent = "tavorin:product-tour-redo";
