import type { Account } from "./service";

export interface ApiRequest {
  method?: string;
  /** Sent as JSON. */
  body?: unknown;
  /** The device's calendar day ("2024-03-11"), sent as `X-Client-Date`. */
  clientDate?: string;
}

/** A request to the service as the account's own client sends it: bearer token, JSON body, the device's date when given. */
export function callApi(api: string, account: Pick<Account, "token">, path: string, request: ApiRequest = {}): Promise<Response> {
  const headers: Record<string, string> = { Authorization: `Bearer ${account.token}` };
  if (request.body !== undefined) headers["Content-Type"] = "application/json";
  if (request.clientDate) headers["X-Client-Date"] = request.clientDate;
  return fetch(`${api}${path}`, {
    method: request.method ?? "GET",
    headers,
    body: request.body === undefined ? undefined : JSON.stringify(request.body),
  });
}

/** As `callApi`, failing on any answer but a success; gives the parsed body, undefined when it is empty. */
export async function apiJson<T>(api: string, account: Pick<Account, "token">, path: string, request: ApiRequest = {}): Promise<T> {
  const response = await callApi(api, account, path, request);
  if (!response.ok) throw new Error(`${request.method ?? "GET"} ${path}: ${response.status} ${await response.text()}`);
  const text = await response.text();
  return (text ? JSON.parse(text) : undefined) as T;
}
