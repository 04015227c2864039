// The account itself against the service: changing its password and deleting it. Refusals name the field they
// are about, so that the form can show each at its field.

import { apiRequest } from "@/core/api";
import { readErrorMessage } from "@/core/auth";

/** A refusal of the service: its sentence, and the body field it is about ("" when none). */
export class AccountRefusal extends Error {
  constructor(
    message: string,
    readonly field: string,
    readonly status: number,
  ) {
    super(message);
  }
}

async function refusal(response: Response, fallback: string): Promise<AccountRefusal> {
  const copy = response.clone();
  const message = await readErrorMessage(response, fallback);
  const body: unknown = await copy.json().catch(() => null);
  const field = body && typeof body === "object" && typeof (body as { field?: unknown }).field === "string" ? (body as { field: string }).field : "";
  return new AccountRefusal(message, field, response.status);
}

/** Sets a new password; every other session of the account ends, this one stays. */
export async function changePassword(currentPassword: string, newPassword: string, fallback: string): Promise<void> {
  const response = await apiRequest("/me/password", { method: "PUT", body: JSON.stringify({ currentPassword, newPassword }) });
  if (!response.ok) throw await refusal(response, fallback);
}

/** How the owner proves it is them: the password, or for an account without one a fresh Google sign-in. */
export type DeletionProof = { password: string } | { googleCredential: string };

/** Deletes the account and everything it holds. */
export async function deleteAccount(proof: DeletionProof, fallback: string): Promise<void> {
  const response = await apiRequest("/me", { method: "DELETE", body: JSON.stringify(proof) });
  if (!response.ok) throw await refusal(response, fallback);
}
