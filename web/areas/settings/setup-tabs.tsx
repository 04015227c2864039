import { useT } from "@/core/i18n";
import { API_BASE_URL } from "@/core/config";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { CopyBlock } from "./copy-block";
import { assistantAddress, setupTexts } from "./setup-texts";

/** The steps that connect Claude Code or Codex, with `key` written into the commands. */
export function SetupTabs({ assistantKey }: { assistantKey: string }) {
  const { t } = useT();
  const texts = setupTexts(assistantAddress(API_BASE_URL, window.location.origin), assistantKey);
  return (
    <Tabs defaultValue="claude" className="grid min-w-0 gap-3">
      <TabsList className="justify-self-start">
        <TabsTrigger value="claude">Claude Code</TabsTrigger>
        <TabsTrigger value="codex">Codex</TabsTrigger>
      </TabsList>
      <TabsContent value="claude" className="grid min-w-0 gap-2 text-sm">
        <p>{t("mcp.claudeStep")}</p>
        <CopyBlock text={texts.claude} />
        <p className="text-muted-foreground">{t("mcp.claudeCheck")}</p>
      </TabsContent>
      <TabsContent value="codex" className="grid min-w-0 gap-2 text-sm">
        <p>{t("mcp.codexStep1")}</p>
        <CopyBlock text={texts.codexExport} />
        <p>{t("mcp.codexStep2")}</p>
        <CopyBlock text={texts.codexConfig} />
      </TabsContent>
    </Tabs>
  );
}
