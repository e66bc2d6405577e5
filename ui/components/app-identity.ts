// The product's name, version and logo as the front end shows them wherever
// the native side gives none.
export const productName = "Tavorin";
export const appVersion: string = __TAVORIN_VERSION__;
// The product logo, served with the front end.
export const productLogoPath = "/tavorin_logo.png";
