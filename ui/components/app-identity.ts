// The product's name and version as the front end shows them wherever the
// native side gives none.
export const productName = "Tavorin";
export const appVersion: string = __TAVORIN_VERSION__;
