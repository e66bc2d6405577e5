// The maker's account website, where billing, services and the profile are
// managed. Its base is a build setting; a base without a final "/" gets one.
const base = __TAVORIN_ACCOUNT_WEB_BASE__.endsWith("/") ? __TAVORIN_ACCOUNT_WEB_BASE__ : `${__TAVORIN_ACCOUNT_WEB_BASE__}/`;

export const accountWebBase = base;

// The sign-in page, from which a signed-in user reaches their account.
export const accountSignInPageUrl = `${base}login`;
