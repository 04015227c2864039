/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_COOKIE_DOMAIN?: string;
  readonly VITE_TEST_ACCOUNT_NAME?: string;
  readonly VITE_SIGNIN_WEB_ORIGIN?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
