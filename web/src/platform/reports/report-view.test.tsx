import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ReportSections } from "./report-view";

describe("a report's values in a right-to-left page", () => {
  it("writes amounts left to right and lets words take their own direction", () => {
    const { container } = render(
      <div dir="rtl">
        <ReportSections
          sections={[
            {
              title: "الدرج",
              rows: [
                { type: "labelValue", label: "الفرق", value: "-$2.01" },
                { type: "subtotal", label: "المتوقع", value: "$80.00" },
                { type: "labelValue", label: "السعر", value: "89,500 LBP" },
                { type: "labelValue", label: "فتحها", value: "كريم نصار" },
                {
                  type: "table",
                  cells: [
                    { text: "قهوة", align: "left", bold: false },
                    { text: "-1", align: "right", bold: false },
                  ],
                },
              ],
            },
          ]}
        />
      </div>,
    );
    const directions = [...container.querySelectorAll("bdi")].map((value) => [value.textContent, value.getAttribute("dir")]);
    expect(directions).toEqual([
      ["-$2.01", "ltr"],
      ["$80.00", "ltr"],
      ["89,500 LBP", null],
      ["كريم نصار", null],
      ["قهوة", null],
      ["-1", "ltr"],
    ]);
  });
});
