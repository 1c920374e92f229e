import { expect, it } from "vitest";
import { ALT_NUMPAD_CODES } from "./altCodes";
import { REMINGTON_COMPOUND_HINTS, REMINGTON_HALF_FORMS, keyHint } from "./guidance";
import { SHIFTED_GK_FINGERS } from "./homeRow";
import { FINGER_IDS, KEYBOARD_KEYS, KEYBOARD_ROWS, isLeftHandFinger, keyByCode } from "./keyboard";
import { getLayoutTable, type LayoutId } from "./layouts";

const HINDI_LAYOUTS: LayoutId[] = ["hi_inscript", "hi_remington_gail", "hi_krutidev_010"];
const TYPEWRITERS: LayoutId[] = ["hi_remington_gail", "hi_krutidev_010"];
const NUKTA = "\u093C";

it("keeps the keyboard model, layout tables and hint data consistent", () => {
  const problems: string[] = [];
  const check = (ok: boolean, what: string) => {
    if (!ok) problems.push(what);
  };

  // Keyboard model.
  const characterKeys = KEYBOARD_KEYS.filter((k) => k.normalChar !== undefined).map((k) => k.code);
  check(KEYBOARD_KEYS.length === 54 && characterKeys.length === 48, "54 keys, 48 of them typing characters");
  KEYBOARD_ROWS.slice(0, 4).forEach((row, i) => {
    const width = row.reduce((sum, k) => sum + (k.widthUnits ?? 1), 0);
    check(width === 15, `row ${i + 1} is ${width} units wide`);
  });
  check(
    KEYBOARD_KEYS.filter((k) => k.isHomeKey).map((k) => k.code).join() === "KeyF,KeyJ",
    "F and J are the home keys",
  );
  for (const key of KEYBOARD_KEYS) check(FINGER_IDS.includes(key.finger), `${key.code} has a finger`);
  for (const [code, finger] of Object.entries(SHIFTED_GK_FINGERS)) {
    const key = keyByCode(code);
    check(key !== undefined && isLeftHandFinger(key.finger) === isLeftHandFinger(finger), `${code} keeps its hand`);
  }

  // Layout tables: the model's 48 character keys, in the model's order, every output typable.
  for (const layout of HINDI_LAYOUTS) {
    const table = getLayoutTable(layout)!;
    check(Object.keys(table).join() === characterKeys.join(), `${layout} lists the 48 keys in order`);
    for (const [code, mapping] of Object.entries(table)) {
      const outputs = [mapping.normal, mapping.shift, mapping.alt, mapping.altShift].filter((o) => o !== undefined);
      for (const output of outputs) {
        check(output !== "", `${layout} ${code} has no empty output`);
        check(output === NUKTA || !output.includes(NUKTA), `${layout} ${code} keeps nukta letters precomposed`);
        const hint = keyHint(layout, output);
        const entry = hint && hint.code !== "AltLeft" ? table[hint.code] : undefined;
        const produced = !hint
          ? undefined
          : hint.needsAlt
            ? hint.needsShift ? entry?.altShift : entry?.alt
            : hint.needsShift ? entry?.shift : entry?.normal;
        check(produced === output, `${layout} ${code}: the hint for ${JSON.stringify(output)} types it`);
      }
    }
  }
  const remington = getLayoutTable("hi_remington_gail")!;
  const kruti = getLayoutTable("hi_krutidev_010")!;
  const differing = Object.keys(remington).filter((c) => JSON.stringify(remington[c]) !== JSON.stringify(kruti[c]));
  check(differing.join() === "Digit1,Equal", `Kruti Dev differs from Remington GAIL on ${differing.join()}`);

  // Typewriter hint data.
  for (const layout of TYPEWRITERS) {
    const table = getLayoutTable(layout)!;
    for (const half of REMINGTON_HALF_FORMS) {
      const hint = keyHint(layout, half);
      check(hint !== null && !hint.needsAlt, `${layout}: half form ${JSON.stringify(half)} has a key`);
    }
    for (const [code, text] of ALT_NUMPAD_CODES) {
      check(keyHint(layout, text) !== null, `${layout}: Alt code ${code} can be hinted`);
    }
    for (const compound of REMINGTON_COMPOUND_HINTS) {
      const key = keyByCode(compound.code);
      check(key?.finger === compound.finger, `${compound.code} is pressed by ${compound.finger}`);
      check(Object.hasOwn(table, compound.code), `${layout} has the first key of ${compound.output}`);
    }
  }
  expect(problems).toEqual([]);
});
