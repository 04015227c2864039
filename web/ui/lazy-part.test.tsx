import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { lazyPart } from "./lazy-part";

interface Props {
  open: boolean;
  name: string;
}

function Real({ name }: Props) {
  return <p>real {name}</p>;
}

/** A loader the test settles by hand. */
function controlledLoad() {
  const calls: { resolve: (c: typeof Real) => void; reject: (e: Error) => void }[] = [];
  const load = vi.fn(
    () =>
      new Promise<typeof Real>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  return { load, calls };
}

describe("lazyPart", () => {
  it("fetches nothing while not needed, shows the fallback, then the part once asked for and loaded", async () => {
    const { load, calls } = controlledLoad();
    const part = lazyPart<Props>(load, { needed: (p) => p.open, fallback: ({ name }) => <p>plain {name}</p> });
    const { rerender } = render(<part.Part open={false} name="a" />);
    expect(screen.getByText("plain a")).toBeInTheDocument();
    expect(load).not.toHaveBeenCalled();

    rerender(<part.Part open name="a" />);
    expect(load).toHaveBeenCalledTimes(1);
    expect(screen.getByText("plain a")).toBeInTheDocument();
    await act(async () => calls[0].resolve(Real));
    expect(screen.getByText("real a")).toBeInTheDocument();

    // Once here it stays, needed or not.
    rerender(<part.Part open={false} name="a" />);
    expect(screen.getByText("real a")).toBeInTheDocument();
  });

  it("a preload switches every shown instance to the part; the code is fetched once", async () => {
    const { load, calls } = controlledLoad();
    const part = lazyPart<Props>(load, { needed: () => false });
    render(
      <>
        <part.Part open={false} name="a" />
        <part.Part open={false} name="b" />
      </>,
    );
    expect(screen.queryByText(/real/)).toBeNull();
    const first = part.preload();
    void part.preload();
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => {
      calls[0].resolve(Real);
      await first;
    });
    expect(screen.getByText("real a")).toBeInTheDocument();
    expect(screen.getByText("real b")).toBeInTheDocument();
  });

  it("a failed fetch leaves the fallback and is tried again by the next preload", async () => {
    const { load, calls } = controlledLoad();
    const part = lazyPart<Props>(load, { fallback: () => <p>plain</p> });
    render(<part.Part open name="a" />);
    await act(async () => calls[0].reject(new Error("offline")));
    expect(screen.getByText("plain")).toBeInTheDocument();
    const again = part.preload();
    expect(load).toHaveBeenCalledTimes(2);
    await act(async () => {
      calls[1].resolve(Real);
      await again;
    });
    expect(screen.getByText("real a")).toBeInTheDocument();
  });
});
