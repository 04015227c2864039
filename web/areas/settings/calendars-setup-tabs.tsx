import { useT, type MessageKey, type Translate } from "@/core/i18n";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";

/** The calendar apps with set-up steps: the tab's name (a product's own name, or a text) and its steps. */
const APPS: { value: string; name: (t: Translate) => string; steps: MessageKey[] }[] = [
  {
    value: "thunderbird",
    name: () => "Thunderbird",
    steps: ["calendars.thunderbird1", "calendars.thunderbird2", "calendars.thunderbird3"],
  },
  {
    value: "evolution",
    name: () => "GNOME / Evolution",
    steps: ["calendars.evolution1", "calendars.evolution2", "calendars.evolution3"],
  },
  { value: "davx", name: () => "DAVx⁵", steps: ["calendars.davx1", "calendars.davx2", "calendars.davx3"] },
  { value: "apple", name: (t) => t("calendars.apple"), steps: ["calendars.apple1", "calendars.apple2", "calendars.apple3"] },
];

/** Numbered steps that connect a calendar app with the CalDAV address, the user name and a calendar key. */
export function CalendarsSetupTabs() {
  const { t } = useT();
  return (
    <Tabs defaultValue="thunderbird" className="grid min-w-0 gap-3">
      <TabsList className="h-auto flex-wrap justify-self-start">
        {APPS.map((app) => (
          <TabsTrigger key={app.value} value={app.value} className="h-7">
            {app.name(t)}
          </TabsTrigger>
        ))}
      </TabsList>
      {APPS.map((app) => (
        <TabsContent key={app.value} value={app.value} className="min-w-0 text-sm">
          <ol className="grid list-decimal gap-1.5 pl-5">
            {app.steps.map((step) => (
              <li key={step}>{t(step)}</li>
            ))}
          </ol>
        </TabsContent>
      ))}
    </Tabs>
  );
}
