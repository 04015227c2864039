import { Check } from "lucide-react";
import { DropdownMenu as MenuPrimitive } from "radix-ui";
import type { ReactNode } from "react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import { cn } from "@/ui/cn";

export interface Choice<V extends string> {
  value: V;
  label: string;
  icon?: ReactNode;
}

/** A menu of mutually exclusive choices, the current one checked, opened by `trigger`. */
export function ChoiceMenu<V extends string>({
  trigger,
  value,
  choices,
  onChoose,
  align = "start",
}: {
  trigger: ReactNode;
  value: V;
  choices: readonly Choice<V>[];
  onChoose: (value: V) => void;
  align?: "start" | "end";
}) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>{trigger}</DropdownMenuTrigger>
      <DropdownMenuContent align={align}>
        <MenuPrimitive.RadioGroup value={value} onValueChange={(next) => onChoose(next as V)}>
          {choices.map((choice) => (
            <MenuPrimitive.RadioItem
              key={choice.value}
              value={choice.value}
              className={cn(
                "relative flex cursor-default select-none items-center gap-2 rounded-sm py-1.5 pr-2 pl-8 text-sm outline-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground [&_svg]:size-4 [&_svg]:shrink-0",
              )}
            >
              <span className="absolute left-2 flex size-4 items-center justify-center">
                <MenuPrimitive.ItemIndicator>
                  <Check aria-hidden="true" />
                </MenuPrimitive.ItemIndicator>
              </span>
              {choice.icon ? (
                <span aria-hidden="true" className="inline-flex">
                  {choice.icon}
                </span>
              ) : null}
              {choice.label}
            </MenuPrimitive.RadioItem>
          ))}
        </MenuPrimitive.RadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
