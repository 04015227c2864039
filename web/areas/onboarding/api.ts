// The first run's one request: everything the five steps collected, set up by the service at once.

import { collectionRequest } from "@/core/collection";
import type { OnboardingRequest } from "./onboarding-rules";

const ONBOARDING_FAILURE = "Failed to complete onboarding";

export async function completeOnboarding(body: OnboardingRequest): Promise<void> {
  const response = await collectionRequest("/onboarding", ONBOARDING_FAILURE, { method: "POST", body });
  // The answer (the ids of what was made) is read and not needed here.
  await response.json().catch(() => undefined);
}
