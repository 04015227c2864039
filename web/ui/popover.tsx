import { Popover as PopoverPrimitive } from "radix-ui";
import { createContext, useContext, useEffect, useId, useMemo, useState, type ComponentProps } from "react";
import { cn } from "./cn";
import { outsideKeepOpenArea } from "./keep-open-area";

interface TriggerState {
  /** The id the trigger carries. */
  id: string;
  /** Whether a trigger is mounted (an anchored popover has none). */
  mounted: boolean;
  setMounted: (mounted: boolean) => void;
}

/** The popover's trigger: the panel is named after it unless given a name of its own. */
const TriggerContext = createContext<TriggerState | null>(null);

export function Popover(props: ComponentProps<typeof PopoverPrimitive.Root>) {
  const id = useId();
  const [mounted, setMounted] = useState(false);
  const trigger = useMemo(() => ({ id, mounted, setMounted }), [id, mounted]);
  return (
    <TriggerContext.Provider value={trigger}>
      <PopoverPrimitive.Root {...props} />
    </TriggerContext.Provider>
  );
}

export function PopoverTrigger({ id, ...props }: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  const trigger = useContext(TriggerContext);
  const setMounted = trigger?.setMounted;
  useEffect(() => {
    if (!setMounted || id !== undefined) return;
    setMounted(true);
    return () => setMounted(false);
  }, [setMounted, id]);
  return <PopoverPrimitive.Trigger id={id ?? trigger?.id} {...props} />;
}


/**
 * A floating panel by its trigger, a dialog named after the trigger unless `aria-label` or `aria-labelledby` names it;
 * an outside click or focus closes it, except on the toasts at the bottom of the window.
 */
export function PopoverContent({
  className,
  align = "center",
  sideOffset = 4,
  onInteractOutside,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const trigger = useContext(TriggerContext);
  const named = props["aria-label"] !== undefined || props["aria-labelledby"] !== undefined;
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        sideOffset={sideOffset}
        className={cn("z-50 w-72 rounded-md border bg-popover p-4 text-popover-foreground shadow-md outline-none", className)}
        onInteractOutside={outsideKeepOpenArea(onInteractOutside)}
        aria-labelledby={!named && trigger?.mounted ? trigger.id : undefined}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}
