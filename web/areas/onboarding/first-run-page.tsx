import { useNavigate } from "@tanstack/react-router";
import { useId, useState, type FormEvent } from "react";
import { apiRequest } from "@/core/api";
import { useAuth } from "@/core/auth";
import { Logo } from "@/core/brand";
import { useT } from "@/core/i18n";
import type { MessageKey } from "@/i18n";
import { DEFAULT_ROLE_COLOR, DEFAULT_ROLE_ICON } from "@/areas/roles";
import { Button } from "@/ui/button";
import { Checkbox } from "@/ui/checkbox";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/spinner";

/** The roles offered at the first start; the first one, the user's own, always stays. */
const OFFERED: readonly { key: MessageKey; icon: string; color: string }[] = [
  { key: "onboarding.role.self", icon: "user", color: "#bbf7d0" },
  { key: "onboarding.role.work", icon: "briefcase", color: "#bfdbfe" },
  { key: "onboarding.role.home", icon: "house", color: "#fef08a" },
  { key: "onboarding.role.friend", icon: "users", color: "#fbcfe8" },
];

/** The body the service's one-request set-up takes: the profile, the chosen roles and the weekly review. */
export function firstRunRequest(locale: string, roles: readonly { name: string; icon: string; color: string }[], reviewText: string) {
  return {
    profile: { gender: null, birthYear: null, locale },
    roles: roles.map((r) => ({ name: r.name, iconName: r.icon, color: r.color, task: null })),
    tags: [],
    habits: [],
    dreams: [],
    weeklyReview: { text: reviewText, days: 64, timeOfDay: "18:00" },
  };
}

/**
 * The first start of a new account: the user picks the life roles to plan by (their own always stays, and one of
 * their own can be added), and finishing sets the account up in one request and opens the week.
 */
export function FirstRunPage() {
  const { t, locale } = useT();
  const { markOnboarded } = useAuth();
  const navigate = useNavigate();
  const baseId = useId();
  const [chosen, setChosen] = useState<ReadonlySet<MessageKey>>(() => new Set(OFFERED.map((o) => o.key)));
  const [custom, setCustom] = useState("");
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);

  const finish = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setFailed(false);
    const roles = OFFERED.filter((o, index) => index === 0 || chosen.has(o.key)).map((o) => ({
      name: t(o.key),
      icon: o.icon,
      color: o.color,
    }));
    if (custom.trim()) roles.push({ name: custom.trim(), icon: DEFAULT_ROLE_ICON, color: DEFAULT_ROLE_COLOR });
    try {
      const response = await apiRequest("/onboarding", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(firstRunRequest(locale, roles, t("onboarding.review.task"))),
      });
      if (!response.ok) throw new Error(String(response.status));
      markOnboarded();
      await navigate({ to: "/week" });
    } catch {
      setFailed(true);
      setBusy(false);
    }
  };

  return (
    <main className="flex min-h-full items-center justify-center p-4">
      <form className="grid w-full max-w-md gap-6" onSubmit={(event) => void finish(event)}>
        <Logo />
        <div className="grid gap-2">
          <h1 className="text-2xl font-semibold tracking-tight">{t("onboarding.roles.title")}</h1>
          <p className="text-sm text-muted-foreground">{t("onboarding.roles.subtitle")}</p>
        </div>
        <fieldset className="grid gap-3">
          <legend className="sr-only">{t("onboarding.roles.title")}</legend>
          {OFFERED.map((offer, index) => {
            const id = `${baseId}-${index}`;
            const locked = index === 0;
            return (
              <div key={offer.key} className="flex items-start gap-3">
                <Checkbox
                  id={id}
                  checked={locked || chosen.has(offer.key)}
                  disabled={locked || busy}
                  aria-describedby={locked ? `${baseId}-locked` : undefined}
                  onCheckedChange={(value) =>
                    setChosen((current) => {
                      const next = new Set(current);
                      if (value === true) next.add(offer.key);
                      else next.delete(offer.key);
                      return next;
                    })
                  }
                />
                <div className="grid gap-1">
                  <label htmlFor={id} className="text-sm font-medium leading-none">
                    {t(offer.key)}
                  </label>
                  {locked ? (
                    <p id={`${baseId}-locked`} className="text-xs text-muted-foreground">
                      {t("onboarding.roles.locked")}
                    </p>
                  ) : null}
                </div>
              </div>
            );
          })}
          <Input
            aria-label={t("onboarding.roles.customPlaceholder")}
            placeholder={t("onboarding.roles.customPlaceholder")}
            maxLength={500}
            value={custom}
            disabled={busy}
            onChange={(event) => setCustom(event.target.value)}
          />
        </fieldset>
        {failed ? (
          <p role="alert" className="text-sm text-destructive">
            {t("onboarding.error")}
          </p>
        ) : null}
        <Button type="submit" disabled={busy} className="w-full">
          {busy ? <Spinner /> : null}
          {t("onboarding.finish")}
        </Button>
      </form>
    </main>
  );
}
