import { translate, type Translate } from "./i18n";

export const MIN_PASSWORD_LENGTH = 8;

const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;

export interface SignUpErrors {
  email?: string;
  password?: string;
  terms?: string;
}

function isValidEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email.trim());
}

const english: Translate = (key, vars) => translate("en", key, vars);

/** Every rule at once, so the form can show all messages that apply; the messages come from `t` (English by default). */
export function validateSignUp(email: string, password: string, acceptedTerms: boolean, t: Translate = english): SignUpErrors {
  const errors: SignUpErrors = {};
  if (!isValidEmail(email)) errors.email = t("auth.signUp.invalidEmail");
  if (password.length < MIN_PASSWORD_LENGTH) errors.password = t("auth.signUp.shortPassword", { n: MIN_PASSWORD_LENGTH });
  if (!acceptedTerms) errors.terms = t("auth.signUp.termsRequired");
  return errors;
}
