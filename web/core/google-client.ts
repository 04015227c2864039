import { API_BASE_URL } from "./config";

let knownClientId: string | null = null;
let pendingClientId: Promise<string | null> | null = null;

async function askClientId(): Promise<string | null> {
  try {
    const response = await fetch(`${API_BASE_URL}/auth/google`);
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const clientId = body && typeof body === "object" ? (body as { clientId?: unknown }).clientId : undefined;
    return typeof clientId === "string" && clientId ? clientId : null;
  } catch {
    return null;
  }
}

/**
 * The Google client identifier the service offers, or null when Google sign-in is unavailable. A
 * successful answer is kept for the page's life; a failed or empty one is asked again next time.
 */
export function fetchGoogleClientId(): Promise<string | null> {
  if (knownClientId) return Promise.resolve(knownClientId);
  if (!pendingClientId) {
    pendingClientId = askClientId().then((clientId) => {
      pendingClientId = null;
      if (clientId) knownClientId = clientId;
      return clientId;
    });
  }
  return pendingClientId;
}

export function knownGoogleClientId(): string | null {
  return knownClientId;
}

export interface GoogleButtonOptions {
  type: "standard";
  theme: "outline" | "filled_black";
  size: "large";
  shape: "rectangular";
  locale: string;
  text: "signin_with" | "signup_with" | "continue_with";
  width: number;
}

export interface GoogleIdentity {
  initialize(config: {
    client_id: string;
    callback: (response: { credential?: string }) => void;
    ux_mode: "popup";
    use_fedcm_for_button: boolean;
  }): void;
  renderButton(parent: HTMLElement, options: GoogleButtonOptions): void;
}

declare global {
  interface Window {
    google?: { accounts?: { id?: GoogleIdentity } };
  }
}

const GOOGLE_SCRIPT_URL = "https://accounts.google.com/gsi/client?hl=en";
let loadingScript: Promise<GoogleIdentity> | null = null;

/** Loads Google's identity script once per page; a failed load is forgotten so the next block tries again. */
export function loadGoogleIdentity(): Promise<GoogleIdentity> {
  if (!loadingScript) {
    loadingScript = new Promise<GoogleIdentity>((resolve, reject) => {
      const script = document.createElement("script");
      script.src = GOOGLE_SCRIPT_URL;
      script.async = true;
      script.defer = true;
      const fail = () => {
        script.remove();
        loadingScript = null;
        reject(new Error("Google sign-in did not load"));
      };
      script.onload = () => {
        const identity = window.google?.accounts?.id;
        if (identity) resolve(identity);
        else fail();
      };
      script.onerror = fail;
      document.head.appendChild(script);
    });
  }
  return loadingScript;
}

/** Test hook: forget the identifier and the script. */
export function resetGoogleForTests(): void {
  knownClientId = null;
  pendingClientId = null;
  loadingScript = null;
}
