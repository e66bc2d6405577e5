// Values the build writes into the front end (vite.config.ts).

// package.json's version.
declare const __TAVORIN_VERSION__: string;
