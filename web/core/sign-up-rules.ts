export const MIN_PASSWORD_LENGTH = 8;

const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;

export interface SignUpErrors {
  email?: string;
  password?: string;
  terms?: string;
}

export function isValidEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email.trim());
}

/** Every rule at once, so the form can show all messages that apply. */
export function validateSignUp(email: string, password: string, acceptedTerms: boolean): SignUpErrors {
  const errors: SignUpErrors = {};
  if (!isValidEmail(email)) errors.email = "Enter a valid email address.";
  if (password.length < MIN_PASSWORD_LENGTH) errors.password = `Password must be at least ${MIN_PASSWORD_LENGTH} characters.`;
  if (!acceptedTerms) errors.terms = "Please accept the Terms & Conditions to continue.";
  return errors;
}
