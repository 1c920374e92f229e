/** The application version: the project version the core is built with. */
export const APP_VERSION = __APP_VERSION__;

const withoutTrailingSlash = (url: string) => url.replace(/\/+$/, "");

/** The built-in default cloud server, a build-time setting. */
export const DEFAULT_API_BASE_URL = withoutTrailingSlash(__DEFAULT_API_BASE_URL__);

/** The maker's own website, a build-time setting. */
export const MAKER_WEBSITE_URL = __MAKER_WEBSITE_URL__;

/** Where a certificate's QR code sends the reader: the verification server, a build-time setting. */
export const CERTIFICATE_VERIFY_BASE_URL = withoutTrailingSlash(__VERIFY_BASE_URL__);

/** The organisation named as the issuer on certificates, a build-time setting. */
export const CERTIFICATE_ISSUER_NAME = __CERTIFICATE_ISSUER_NAME__;
