import { describe, expect, it } from "vitest";
import {
  EN_EXAM_PASSAGES,
  HI_EXAM_PASSAGES,
  NUMERIC_EXAM_SHEETS,
  countExamWords,
  examPassagesFor,
  type ExamPassage,
} from "./passages";
import { EXAM_PRESETS, type ExamPreset } from "./presets";

const presetById = (id: string): ExamPreset => {
  const preset = EXAM_PRESETS.find((p) => p.id === id);
  if (!preset) throw new Error(`no preset ${id}`);
  return preset;
};

// Ids, titles, topics and word counts the exam passages are written to.
const EXAM_PASSAGE_TABLE: [string, string, string, number][] = [
  ["en-exam-01", "Public Administration & Digital Governance", "Governance", 50],
  ["en-exam-02", "Modern Office Communication", "Office", 47],
  ["en-exam-03", "Judicial Record Management", "Judiciary", 41],
  ["en-exam-04", "Fundamental Duties of Citizens", "Constitution", 32],
  ["en-exam-05", "Digital Payments & Financial Inclusion", "Banking", 34],
  ["en-exam-06", "Indian Railways & Logistics Network", "Transport", 34],
  ["en-exam-07", "Water Conservation & Green Cities", "Environment", 30],
  ["en-exam-08", "Rural Healthcare & Telemedicine", "Healthcare", 32],
  ["en-exam-09", "National Education Policy & Skill Training", "Education", 25],
  ["en-exam-10", "Cybersecurity & Data Protection", "Technology", 30],
  ["en-exam-11", "Agricultural Modernization & Rural Markets", "Agriculture", 31],
  ["en-exam-12", "Renewable Energy & Solar Mission", "Energy", 29],
  ["en-exam-13", "Right to Information & Transparency", "Governance", 32],
  ["en-exam-14", "Disaster Management & Early Warning", "Safety", 31],
  ["en-exam-15", "Small Enterprises & MSME Growth", "Economy", 28],
  ["en-exam-16", "Parliamentary Procedure & Legislative Records", "Polity", 29],
  ["en-exam-17", "Urban Mobility & Metro Rail Systems", "Infrastructure", 32],
  ["en-exam-18", "Space Research & Satellite Applications", "Science", 28],
  ["en-exam-19", "Public Distribution & Food Security", "Welfare", 28],
  ["en-exam-20", "Panchayati Raj & Local Self-Governance", "Governance", 28],
  ["en-exam-21", "Postal Network & Rural Banking", "Banking", 31],
  ["en-exam-22", "Cleanliness & Waste Management", "Environment", 31],
  ["en-exam-23", "National Highways & Freight Corridors", "Infrastructure", 28],
  ["en-exam-24", "Women Entrepreneurship & Self-Help Groups", "Social", 26],
  ["en-exam-25", "Tax Administration & Simplified Filing", "Economy", 28],
  ["en-exam-26", "Telecommunications & Rural Broadband", "Technology", 28],
  ["en-exam-27", "Heritage Conservation & Sustainable Tourism", "Culture", 27],
  ["en-exam-28", "Office Circular: Annual Inspection Schedule", "Office", 33],
  ["en-exam-29", "Consumer Protection & E-Commerce Rules", "Law", 26],
  ["en-exam-30", "Forest Conservation & Wildlife Corridors", "Environment", 24],
  ["en-exam-31", "Administrative Ethics & Public Service", "Ethics", 27],
  ["en-exam-32", "Value of Steady Typing Practice", "Practice", 34],
  ["hi-exam-01", "बिहार राज्य ई-गवर्नेंस एवं डेटा संधारण", "ई-गवर्नेंस", 44],
  ["hi-exam-02", "आधुनिक कार्यालय एवं डिजिटल शासन", "प्रशासन", 39],
  ["hi-exam-03", "न्यायालयीन अभिलेख एवं विधिक टंकण", "न्यायपालिका", 36],
  ["hi-exam-04", "भारतीय संविधान एवं मौलिक कर्तव्य", "संविधान", 40],
  ["hi-exam-05", "डिजिटल भुगतान एवं वित्तीय समावेशन", "बैंकिंग", 34],
  ["hi-exam-06", "भारतीय रेल एवं यात्री सेवाएँ", "परिवहन", 34],
  ["hi-exam-07", "जल संरक्षण एवं हरित विकास", "पर्यावरण", 37],
  ["hi-exam-08", "ग्रामीण स्वास्थ्य एवं टेलीमेडिसिन", "स्वास्थ्य", 34],
  ["hi-exam-09", "नई शिक्षा नीति एवं कौशल विकास", "शिक्षा", 34],
  ["hi-exam-10", "साइबर सुरक्षा एवं डेटा संरक्षण", "तकनीक", 32],
  ["hi-exam-11", "कृषि आधुनिकीकरण एवं ई-मंडी", "कृषि", 35],
  ["hi-exam-12", "सौर ऊर्जा एवं स्वच्छ भविष्य", "ऊर्जा", 37],
  ["hi-exam-13", "सूचना का अधिकार एवं पारदर्शिता", "शासन", 32],
  ["hi-exam-14", "आपदा प्रबंधन एवं पूर्व चेतावनी", "सुरक्षा", 36],
  ["hi-exam-15", "सूक्ष्म, लघु एवं मध्यम उद्यम", "अर्थव्यवस्था", 32],
  ["hi-exam-16", "संसदीय कार्यप्रणाली एवं अभिलेख", "राजव्यवस्था", 35],
  ["hi-exam-17", "शहरी परिवहन एवं मेट्रो रेल", "अवसंरचना", 36],
  ["hi-exam-18", "अंतरिक्ष विज्ञान एवं भारतीय उपग्रह", "विज्ञान", 35],
  ["hi-exam-19", "सार्वजनिक वितरण प्रणाली एवं खाद्य सुरक्षा", "कल्याण", 33],
  ["hi-exam-20", "पंचायती राज एवं ग्राम स्वराज", "शासन", 33],
  ["hi-exam-21", "डाकघर एवं ग्रामीण बैंकिंग सेवाएँ", "बैंकिंग", 37],
  ["hi-exam-22", "स्वच्छ भारत एवं कचरा प्रबंधन", "स्वच्छता", 35],
  ["hi-exam-23", "राष्ट्रीय राजमार्ग एवं माल परिवहन", "अवसंरचना", 34],
  ["hi-exam-24", "महिला सशक्तिकरण एवं स्वयं सहायता समूह", "समाज", 31],
  ["hi-exam-25", "कर प्रशासन एवं ऑनलाइन रिटर्न", "अर्थव्यवस्था", 36],
  ["hi-exam-26", "दूरसंचार क्रांति एवं ग्राम इंटरनेट", "तकनीक", 36],
  ["hi-exam-27", "सांस्कृतिक धरोहर एवं पर्यटन विकास", "संस्कृति", 32],
  ["hi-exam-28", "कार्यालयीन परिपत्र: वार्षिक निरीक्षण", "कार्यालय", 27],
  ["hi-exam-29", "उपभोक्ता संरक्षण एवं ई-कॉमर्स नियम", "कानून", 30],
  ["hi-exam-30", "वन संरक्षण एवं जैव विविधता", "पर्यावरण", 31],
  ["hi-exam-31", "लोक सेवा में नैतिकता एवं कर्तव्यनिष्ठा", "नैतिकता", 32],
  ["hi-exam-32", "नियमित टंकण अभ्यास का महत्व", "अभ्यास", 31],
];

// Word counts of the English presets' own passages.
const OWN_EN_WORDS: [string, number][] = [
  ["passage-en-common", 38],
  ["passage-en-ssc-cgl", 37],
  ["passage-en-ssc-sample", 50],
  ["passage-en-office", 47],
  ["passage-en-mphc", 27],
  ["passage-en-discipline", 39],
  ["passage-en-sc-legal", 37],
  ["passage-en-rrb", 44],
  ["passage-en-beltron", 46],
  ["passage-en-patna-hc", 27],
  ["passage-en-bihar-civil", 20],
  ["passage-en-bssc", 19],
  ["passage-en-police", 34],
  ["passage-en-aiims", 24],
  ["passage-en-dsssb", 33],
  ["passage-en-kvs", 30],
  ["passage-en-capf", 31],
  ["passage-en-phc-legal", 24],
  ["passage-en-phc-normal", 21],
  ["passage-en-upsssc", 17],
  ["passage-en-ahc", 22],
  ["passage-en-rssb", 21],
  ["passage-en-other-states", 21],
  ["passage-en-numbers", 40],
];

const HINDI_OWN_TEXTS: [number, string[]][] = [
  [
    32,
    [
      "passage-hi-common-mangal",
      "passage-hi-ssc-chsl",
      "passage-hi-cpct-sample",
      "passage-hi-bihar-civil",
      "passage-hi-police-mangal",
      "passage-hi-dsssb-mangal",
      "passage-hi-capf",
      "passage-hi-jharkhand",
    ],
  ],
  [
    33,
    [
      "passage-hi-common-kruti",
      "passage-hi-rrb",
      "passage-hi-beltron",
      "passage-hi-bssc",
      "passage-hi-police-kruti",
      "passage-hi-dsssb-kruti",
      "passage-hi-kvs-kruti",
      "passage-hi-upsssc-kruti",
      "passage-hi-rssb",
    ],
  ],
  [
    33,
    [
      "passage-hi-ssc-cgl",
      "passage-hi-digital",
      "passage-hi-mphc",
      "passage-hi-patna-hc",
      "passage-hi-aiims",
      "passage-hi-kvs-mangal",
      "passage-hi-upsssc-mangal",
      "passage-hi-ahc",
    ],
  ],
];

const ownText = (passageId: string) => EXAM_PRESETS.find((p) => p.passageId === passageId)?.passageText ?? "";
const sentences = (text: string, end: string) => text.split(end).length - 1;
const ids = (list: readonly ExamPassage[]) => list.map((p) => p.id);
const range = (prefix: string, from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => `${prefix}${String(from + i).padStart(2, "0")}`);

describe("exam passages", () => {
  it("have the fixed ids, titles, topics and word counts", () => {
    const actual = [...EN_EXAM_PASSAGES, ...HI_EXAM_PASSAGES].map((p) => [p.id, p.title, p.topic, countExamWords(p.text)]);
    expect(actual).toEqual(EXAM_PASSAGE_TABLE);
  });

  it("are written in the fixed forms", () => {
    for (const p of EN_EXAM_PASSAGES) {
      expect(p.text, p.id).toMatch(/^[A-Z][A-Za-z ,.-]*\.$/);
      expect(p.text, p.id).not.toMatch(/ {2}|\s$|^\s/);
      expect(sentences(p.text, ". ") + 1, p.id).toBeGreaterThanOrEqual(2);
      expect(sentences(p.text, ". ") + 1, p.id).toBeLessThanOrEqual(3);
    }
    expect(sentences(EN_EXAM_PASSAGES[0].text, ".")).toBe(3);
    for (const p of HI_EXAM_PASSAGES) {
      expect(p.text, p.id).toMatch(/^[\u0900-\u097F][\u0900-\u097F ,-]*।$/);
      // NFC keeps nukta letters decomposed: the precomposed forms (U+0958 to U+095F) never appear.
      expect(p.text.normalize("NFC"), p.id).toBe(p.text);
      expect(p.text, p.id).not.toMatch(/[\u0958-\u095F]/);
      const wanted = p.id === "hi-exam-01" ? 3 : p.id === "hi-exam-28" ? 1 : 2;
      expect(sentences(p.text, "।"), p.id).toBe(wanted);
    }
    expect(HI_EXAM_PASSAGES.some((p) => p.text.includes("\u093C"))).toBe(true);
    for (const p of HI_EXAM_PASSAGES) expect(p.title.normalize("NFC"), p.id).toBe(p.title);
  });
});

describe("own passages of the presets", () => {
  it("have the fixed word counts and forms", () => {
    const english = EXAM_PRESETS.filter((p) => p.language === "en");
    expect(english.map((p) => [p.passageId, countExamWords(p.passageText)])).toEqual(OWN_EN_WORDS);
    for (const p of english) {
      if (p.passageId === "passage-en-numbers") continue;
      expect(p.passageText, p.passageId).toMatch(/^[A-Z][A-Za-z ,.-]*\.$/);
    }
    expect(ownText("passage-en-numbers")).toMatch(/^\d{4}( \d{4}){39}$/);
  });

  it("share their texts as fixed", () => {
    const en01 = EN_EXAM_PASSAGES[0].text;
    expect(ownText("passage-en-ssc-sample")).toBe(en01);
    expect(ownText("passage-en-office")).toBe(EN_EXAM_PASSAGES[1].text);
    expect(`${ownText("passage-en-ssc-cgl")} `).toBe(en01.slice(0, en01.indexOf(". ", en01.indexOf(". ") + 1) + 2));
    expect(ownText("passage-en-patna-hc")).toBe(ownText("passage-en-mphc"));

    const hindiPresets = EXAM_PRESETS.filter((p) => p.language === "hi");
    expect(hindiPresets).toHaveLength(25);
    expect(new Set(hindiPresets.map((p) => p.passageText)).size).toBe(3);
    for (const [words, members] of HINDI_OWN_TEXTS) {
      const text = ownText(members[0]);
      expect(countExamWords(text)).toBe(words);
      expect(sentences(text, "।")).toBe(2);
      expect(text.normalize("NFC")).toBe(text);
      for (const id of members) expect(ownText(id), id).toBe(text);
    }
    const hi01 = HI_EXAM_PASSAGES[0].text;
    expect(`${ownText("passage-hi-beltron")} `).toBe(hi01.slice(0, hi01.indexOf("। ", hi01.indexOf("। ") + 1) + 2));
  });
});

describe("examPassagesFor", () => {
  it("gives every built-in preset its fixed list of 32", () => {
    const enAll = range("en-exam-", 1, 31);
    const hiAll = range("hi-exam-", 1, 31);
    for (const preset of EXAM_PRESETS) {
      const list = examPassagesFor(preset);
      let expected: string[];
      if (preset.id === "number-typing-drill") expected = range("num-exam-", 1, 32);
      else if (preset.id === "ssc-cgl-en" || preset.id === "ssc-chsl-en")
        expected = [preset.passageId, ...range("en-exam-", 2, 32)];
      else if (preset.id === "cpct-en") expected = [preset.passageId, "en-exam-01", ...range("en-exam-", 3, 32)];
      else if (preset.id === "beltron-bihar-hi") expected = [preset.passageId, ...range("hi-exam-", 2, 32)];
      else expected = [preset.passageId, ...(preset.language === "hi" ? hiAll : enAll)];
      expect(ids(list), preset.id).toEqual(expected);
      if (preset.id !== "number-typing-drill") {
        expect(list[0]).toEqual({
          id: preset.passageId,
          title: preset.passageTitle,
          topic: preset.authority,
          text: preset.passageText,
        });
      }
    }
  });

  it("compares titles and texts exactly, and takes English for any language but Hindi", () => {
    const base = presetById("cpct-en");
    const twin = EN_EXAM_PASSAGES[4];
    const cases: [Partial<ExamPreset>, string[]][] = [
      // Only the title matches: the exam passage still goes.
      [{ passageTitle: twin.title, passageText: "Something else." }, [twin.id]],
      // Only the text matches.
      [{ passageTitle: "Own", passageText: twin.text }, [twin.id]],
      // Letter case and spacing count.
      [{ passageTitle: twin.title.toUpperCase(), passageText: `${twin.text} ` }, []],
    ];
    for (const [change, dropped] of cases) {
      const list = ids(examPassagesFor({ ...base, ...change }));
      const kept = EN_EXAM_PASSAGES.map((p) => p.id).filter((id) => !dropped.includes(id));
      expect(list).toEqual([base.passageId, ...kept].slice(0, 32));
    }
    const other = { ...base, language: "fr" } as unknown as ExamPreset;
    expect(examPassagesFor(other)[1].id).toBe("en-exam-01");
  });

  it("lists presets with the same own passage alike but for the own entry", () => {
    const [a, b] = [presetById("common-hi-mangal"), presetById("bsf-capf-hcm-hi")];
    const [la, lb] = [examPassagesFor(a), examPassagesFor(b)];
    expect(la.slice(1)).toEqual(lb.slice(1));
    expect([la[0].id, la[0].title, la[0].topic]).not.toEqual([lb[0].id, lb[0].title, lb[0].topic]);
    expect(la[0].text).toBe(lb[0].text);
  });
});

describe("numeric data-entry sheets", () => {
  it("are generated as fixed", () => {
    expect(NUMERIC_EXAM_SHEETS).toHaveLength(32);
    expect(NUMERIC_EXAM_SHEETS[0]).toEqual({
      id: "num-exam-01",
      title: "Data Entry Sheet #1: Voucher & Ledger Batch",
      topic: "Numeric",
      text: "Batch-01 Date 01/01/2026 Ref 1017-41 Code 4007 Qty 11 Rate 1385.50 + 5040.25 = 6425.75 Pin 110123 Roll 900119 Status OK",
    });
    expect(NUMERIC_EXAM_SHEETS[31].text).toBe(
      "Batch-32 Date 04/08/2026 Ref 1544-72 Code 4224 Qty 42 Rate 5586.00 + 12488.00 = 18074.00 Pin 113936 Roll 900708 Status OK",
    );
    const dates = new Map(NUMERIC_EXAM_SHEETS.map((s, i) => [i + 1, s.text.split(" ")[2]]));
    expect([1, 13, 25, 29].map((n) => dates.get(n))).toEqual(["01/01/2026", "13/01/2026", "25/01/2026", "01/05/2026"]);
    for (const sheet of NUMERIC_EXAM_SHEETS) expect(countExamWords(sheet.text), sheet.id).toBe(21);
    expect(NUMERIC_EXAM_SHEETS[9].title).toBe("Data Entry Sheet #10: Voucher & Ledger Batch");
  });
});
