import { describe, expect, it } from "vitest";
import { validateSignUp } from "./sign-up-rules";

describe("sign-up rules", () => {
  it.each([
    ["ada@example.com", true],
    ["  ada@example.com  ", true],
    ["ada@example.io", true],
    ["ada@example.c", false],
    ["ada@example", false],
    ["ada@@example.com", false],
    ["ada example@example.com", false],
    ["@example.com", false],
    ["ada@.com", false],
  ])("e-mail %j valid: %s", (email, valid) => {
    expect(validateSignUp(email, "long enough", true).email === undefined).toBe(valid);
  });

  it("reports all three messages at once", () => {
    expect(validateSignUp("ada@example.c", "1234567", false)).toEqual({
      email: "Enter a valid email address.",
      password: "Password must be at least 8 characters.",
      terms: "Please accept the Terms & Conditions to continue.",
    });
  });

  it("counts spaces in the password, which is not trimmed", () => {
    expect(validateSignUp("ada@example.com", "  abcd  ", true).password).toBeUndefined();
    expect(validateSignUp("ada@example.com", " abcd  ", true).password).toBeDefined();
  });
});
