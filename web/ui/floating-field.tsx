import { useId, type ComponentProps, type ReactNode } from "react";
import { cn } from "./cn";

type FloatingFieldProps = Omit<ComponentProps<"input">, "placeholder"> & {
  label: string;
  /** Message shown under the field; marks the field as invalid. */
  error?: string | null;
  /** Quiet hint under the field, replaced by the error when there is one. */
  hint?: ReactNode;
};

/**
 * A text field whose label sits inside it while it is empty and moves, smaller, to its top edge when
 * the field has focus or text.
 */
export function FloatingField({ label, error, hint, className, id, ...props }: FloatingFieldProps) {
  const generated = useId();
  const inputId = id ?? generated;
  const messageId = `${inputId}-message`;
  const message = error ?? hint;
  return (
    <div className={cn("grid gap-1.5", className)}>
      <div className="relative">
        <input
          id={inputId}
          placeholder=" "
          aria-invalid={error ? true : undefined}
          aria-describedby={message ? messageId : undefined}
          className={cn(
            "peer block h-12 w-full rounded-md border border-input bg-background px-3 pt-5 pb-1.5 text-sm shadow-xs outline-none transition-colors",
            "focus:border-ring focus:ring-2 focus:ring-ring/30",
            error && "border-destructive focus:border-destructive focus:ring-destructive/30",
          )}
          {...props}
        />
        <label
          htmlFor={inputId}
          className={cn(
            "pointer-events-none absolute left-3 top-1.5 origin-left text-xs text-muted-foreground transition-all",
            "peer-placeholder-shown:top-3.5 peer-placeholder-shown:text-sm",
            "peer-focus:top-1.5 peer-focus:text-xs",
            error && "text-destructive peer-placeholder-shown:text-destructive",
          )}
        >
          {label}
        </label>
      </div>
      {message ? (
        <p id={messageId} className={cn("text-xs", error ? "text-destructive" : "text-muted-foreground")}>
          {message}
        </p>
      ) : null}
    </div>
  );
}
