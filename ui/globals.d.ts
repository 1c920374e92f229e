// Build-time settings injected by Vite (see vite.config.ts).
declare const __DEFAULT_API_BASE_URL__: string;
declare const __VERIFY_BASE_URL__: string;
declare const __MAKER_WEBSITE_URL__: string;
