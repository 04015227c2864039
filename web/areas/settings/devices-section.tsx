import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { LogOut, MonitorSmartphone } from "lucide-react";
import { useAuth } from "@/core/auth";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { deviceName, devicesQueries, useSignOutDevice, type Device } from "./devices-api";
import { keyDate } from "./key-row";

function DeviceRow({ device, onSignOut }: { device: Device; onSignOut: () => void }) {
  const { t, locale } = useT();
  const name = deviceName(device.userAgent) || t("devices.unknown");
  return (
    <li className="flex items-center gap-3 px-3 py-2" data-current={device.current ? "" : undefined}>
      <MonitorSmartphone aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium" title={device.userAgent || undefined}>
          {name}
          {device.current ? <span className="ml-2 text-xs font-normal text-muted-foreground">{t("devices.current")}</span> : null}
        </p>
        <p className="text-xs text-muted-foreground">
          {t("devices.signedIn")} {keyDate(device.createdAt, locale)}
          {" · "}
          {t("devices.renewed")} {keyDate(device.renewedAt, locale)}
        </p>
      </div>
      <Button variant="plain" size="small" onClick={onSignOut} aria-label={`${t("devices.signOut")}: ${name}`}>
        {t("devices.signOut")}
      </Button>
    </li>
  );
}

/**
 * The account's signed-in devices, each with its own sign-out, and signing out everywhere. Signing out this
 * very device, or everywhere, signs out here too.
 */
export function DevicesSection() {
  const { t } = useT();
  const { logout } = useAuth();
  const navigate = useNavigate();
  const devices = useQuery(devicesQueries.all());
  const signOut = useSignOutDevice();
  const list = devices.data ?? [];
  const signOutHere = (everywhere: boolean) => {
    void navigate({ to: "/signin" })
      .catch(() => undefined)
      .finally(() => logout({ everywhere }));
  };

  return (
    <>
      <p className="text-sm text-muted-foreground">{t("devices.hint")}</p>
      {list.length > 0 ? (
        <ul className="divide-y rounded-md border" aria-label={t("devices.title")}>
          {list.map((device) => (
            <DeviceRow
              key={device.id}
              device={device}
              onSignOut={() => (device.current ? signOutHere(false) : signOut.mutate(device.id))}
            />
          ))}
        </ul>
      ) : null}
      <div className="flex flex-wrap gap-2">
        <Button variant="outlined" onClick={() => signOutHere(true)}>
          <LogOut aria-hidden="true" />
          {t("devices.signOutEverywhere")}
        </Button>
      </div>
    </>
  );
}
