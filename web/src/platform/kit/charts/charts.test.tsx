import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useLocale } from "../../i18n/locale-store";
import type { CartesianChartProps, ChartDirection } from "./chart-types";
import { BarChart, LineChart, PieChart, setChartLoader } from "./charts";
import { HeatMap } from "./heat-map";

type Drawings = typeof import("./chart-drawings");

const SALES: CartesianChartProps = {
  title: "Net sales",
  x: "day",
  rows: [
    { day: "2026-12-14", net: "120.50", before: 100 },
    { day: "2026-12-15", net: null, before: "90" },
  ],
  series: [
    { key: "net", label: "This week" },
    { key: "before", label: "Last week", dashed: true },
  ],
};

function stubDrawings() {
  const seen: (CartesianChartProps & ChartDirection)[] = [];
  const drawing = (props: CartesianChartProps & ChartDirection) => {
    seen.push(props);
    return <p>drawn {props.rtl ? "rtl" : "ltr"}</p>;
  };
  return { seen, drawings: { LineDrawing: drawing, BarDrawing: drawing } as unknown as Drawings };
}

afterEach(() => {
  setChartLoader(() => import("./chart-drawings"));
  useLocale.setState({ locale: "en" });
});

describe("a chart loaded on first use", () => {
  it("holds its place at its size while the library loads, then draws mirrored in Arabic", async () => {
    const { seen, drawings } = stubDrawings();
    let deliver!: (loaded: Drawings) => void;
    setChartLoader(() => new Promise((resolve) => (deliver = resolve)));
    useLocale.setState({ locale: "ar" });
    const { container } = render(<LineChart {...SALES} height={200} />);
    expect((container.querySelector(".kit-chart-placeholder") as HTMLElement).style.height).toBe("200px");
    await act(async () => deliver(drawings));
    expect(screen.getByText("drawn rtl")).toBeTruthy();
    expect(seen.at(-1)!.series).toEqual(SALES.series);
  });

  it("says a failed load and loads again on Try again", async () => {
    const { drawings } = stubDrawings();
    const load = vi.fn<() => Promise<Drawings>>().mockRejectedValueOnce(new Error("chunk missing")).mockResolvedValue(drawings);
    setChartLoader(load);
    render(<BarChart {...SALES} />);
    expect(await screen.findByText("The chart could not be loaded.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("drawn ltr")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("loads nothing for an empty dataset and says there are no rows", () => {
    const load = vi.fn<() => Promise<Drawings>>();
    setChartLoader(load);
    render(<PieChart title="Payments" slices={[]} />);
    expect(screen.getByText("No rows to show.")).toBeTruthy();
    expect(load).not.toHaveBeenCalled();
  });
});

describe("the drawings", () => {
  // jsdom measures no text, so the axes' labels are not drawn here; their lines are.
  it("draws the compared period dashed", async () => {
    const { LineDrawing } = await import("./chart-drawings");
    const { container } = render(<LineDrawing {...SALES} rtl={false} />);
    await waitFor(() => expect(container.querySelectorAll(".recharts-line-curve")).toHaveLength(2));
    const [current, compared] = [...container.querySelectorAll(".recharts-line-curve")];
    expect(current!.getAttribute("stroke-dasharray")).toBeNull();
    expect(compared!.getAttribute("stroke-dasharray")).toBe("6 4");
  });

  it.each([
    [false, "left", "ascending"],
    [true, "right", "descending"],
  ] as const)("right to left %s: the value axis on the %s, the days' positions %s", async (rtl, side, order) => {
    const { BarDrawing } = await import("./chart-drawings");
    const { container } = render(<BarDrawing {...SALES} rtl={rtl} />);
    await waitFor(() => expect(container.querySelectorAll(".recharts-xAxis .recharts-cartesian-axis-tick-line")).toHaveLength(2));
    expect(container.querySelector(".recharts-yAxis .recharts-cartesian-axis-line")!.getAttribute("orientation")).toBe(side);
    const [first, second] = [...container.querySelectorAll(".recharts-xAxis .recharts-cartesian-axis-tick-line")].map((tick) =>
      Number(tick.getAttribute("x1")),
    );
    expect(order === "ascending" ? first! < second! : first! > second!).toBe(true);
  });
});

describe("the busy-hours map", () => {
  it("describes every cell in the page's words and shades it by how busy it was", () => {
    render(
      <HeatMap
        title="Busy hours"
        cells={[{ weekday: 5, hour: 13, value: 40, amount: "$412.00" }]}
        describe={(value, amount) => `${value} sales, ${amount ?? "$0.00"}`}
      />,
    );
    expect(screen.getAllByRole("row")).toHaveLength(8);
    expect(screen.getByLabelText("40 sales, $412.00").getAttribute("data-shade")).toBe("4");
    expect(screen.getAllByLabelText("0 sales, $0.00")).toHaveLength(7 * 24 - 1);
    expect(screen.getAllByRole("rowheader")[0]!.textContent).toBe("Mon");
  });
});
