// Values the build writes into the front end (vite.config.ts).

// package.json's version.
declare const __TAVORIN_VERSION__: string;

// The maker's website ("https://tavorin.app/" unless the build sets
// TAVORIN_ACCOUNT_WEB_BASE).
declare const __TAVORIN_ACCOUNT_WEB_BASE__: string;
