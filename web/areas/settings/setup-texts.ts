// The assistant endpoint's address and the set-up texts an assistant is connected with.

/** The environment variable that holds the key for Codex. */
export const TOKEN_ENV_VAR = "ORBELA_MCP_TOKEN";

/**
 * The assistant endpoint: the API base URL, prefixed with the page's origin when it is not an absolute
 * http(s) address, without trailing slashes, followed by "/mcp".
 */
export function assistantAddress(apiBaseUrl: string, pageOrigin: string): string {
  const absolute = /^https?:\/\//i.test(apiBaseUrl) ? apiBaseUrl : `${pageOrigin}${apiBaseUrl}`;
  return `${absolute.replace(/\/+$/, "")}/mcp`;
}

export interface SetupTexts {
  /** One command for Claude Code. */
  claude: string;
  /** Codex, first step: the key into the shell environment. */
  codexExport: string;
  /** Codex, second step: the server's lines in its configuration file. */
  codexConfig: string;
}

export function setupTexts(address: string, key: string): SetupTexts {
  return {
    claude: `claude mcp add --transport http orbela ${address} --header "Authorization: Bearer ${key}"`,
    codexExport: `export ${TOKEN_ENV_VAR}="${key}"`,
    codexConfig: ["[mcp_servers.orbela]", `url = "${address}"`, `bearer_token_env_var = "${TOKEN_ENV_VAR}"`].join("\n"),
  };
}
