import { cn } from "@/ui/cn";

/**
 * The product mark: a ring with a small moon on its orbit. `tile` draws it on the brand-coloured
 * square; `line` draws only the ring and moon in the current colour (for large faint backdrops).
 */
export function ProductMark({ variant = "tile", className }: { variant?: "tile" | "line"; className?: string }) {
  if (variant === "line") {
    return (
      <svg viewBox="0 0 64 64" aria-hidden="true" className={className} fill="none">
        <circle cx="32" cy="32" r="17" stroke="currentColor" strokeWidth="5" />
        <circle cx="46" cy="19" r="7" fill="currentColor" />
      </svg>
    );
  }
  return (
    <svg viewBox="0 0 64 64" aria-hidden="true" className={className}>
      <rect width="64" height="64" rx="15" fill="#5b4cf0" />
      <circle cx="32" cy="32" r="16" fill="none" stroke="#ffffff" strokeWidth="5" />
      <circle cx="45.5" cy="19.5" r="7.5" fill="#ffc857" stroke="#5b4cf0" strokeWidth="3" />
    </svg>
  );
}

/** The mark with the word mark beside it. */
export function Logo({ className }: { className?: string }) {
  return (
    <span className={cn("inline-flex items-center gap-2 font-semibold tracking-tight", className)}>
      <ProductMark className="size-7" />
      <span className="text-lg">Orbela</span>
    </span>
  );
}
