// Hindi texts used by the tests, kept in one place so that no test retypes them.

export const HI = {
  dharma: "धर्म",
  dhm: "धम",
  pi: "पि",
  pri: "प्रि",
  pHalf: "प्",
  pra: "प्र",
  raam: "राम",
  raa: "रा",
  ma: "म",
  ra: "र",
  ri: "रि",
  kssamaa: "क्षमा",
  kssa: "क्ष",
  hintShortIRemington: "Press 'ि' (F) with Left Index (type BEFORE consonant)",
  hintShortIInscript: "Press 'ि' (F) with Left Index",
  hintO: "Press 'अ' (V) + 'ा' (K) + 'े' (S) -> ओ",
  hintKha: "Press 'ख्' ([) then 'ा' (K) -> ख",
  danda: "।",
  hintDanda: "Hold Right Shift + Press '।' (1) with Left Pinky",
  nya: "ञ",
  nga: "ङ",
  hintBang: "Hold Alt + 33 (Numpad) or Alt + 1 for '!'",
  ki: "कि",
  rma: "र्म",
  o: "ओ",
  priya: "प्रिय",
  stri: "स्त्रि",
  khaa: "खा",
  karyalay: "कार्यालय",
  // Nukta letters as the engine holds them: the consonant, then the nukta sign.
  zila: "\u091C\u093C\u093F\u0932\u093E",
  film: "\u092B\u093C\u093F\u0932\u094D\u092E",
} as const;

export const WALK_WORDS: readonly string[] = [HI.ki, HI.rma, HI.o, HI.priya, HI.stri, HI.khaa, HI.karyalay, HI.zila, HI.film];

export interface WorkedExample {
  expected: string;
  keys: readonly string[];
  results: readonly (string | null)[];
  entered: string;
}

export const COMPOSER_EXAMPLES: readonly WorkedExample[] = [
  { expected: "कि", keys: ["ि", "क"], results: [null, "कि"], entered: "कि" },
  { expected: "को", keys: ["क", "ा", "े"], results: ["क", null, "ो"], entered: "को" },
  { expected: "ओ", keys: ["अ", "ा", "े"], results: [null, null, "ओ"], entered: "ओ" },
  { expected: "ई", keys: ["इ", "र्"], results: [null, "ई"], entered: "ई" },
  { expected: "ऊ", keys: ["उ", "फ"], results: [null, "ऊ"], entered: "ऊ" },
  { expected: "ख्य", keys: ["ख्", "य"], results: [null, "ख्य"], entered: "ख्य" },
  { expected: "कर्म", keys: ["क", "म", "र्"], results: ["क", null, "र्म"], entered: "कर्म" },
  { expected: "कार्यालय", keys: ["क", "ा", "य", "ा", "र्", "ल", "य"], results: ["क", "ा", null, null, "र्या", "ल", "य"], entered: "कार्यालय" },
  { expected: "वर्ष", keys: ["व", "ष्", "ा", "र्"], results: ["व", null, null, "र्ष"], entered: "वर्ष" },
  { expected: "आर्थिक", keys: ["अ", "ा", "ि", "थ्", "ा", "र्", "क"], results: [null, "आ", null, null, null, "र्थि", "क"], entered: "आर्थिक" },
  { expected: "प्रिय", keys: ["ि", "प", "्र", "य"], results: [null, null, "प्रि", "य"], entered: "प्रिय" },
  { expected: "क्रि", keys: ["क्", "ि", "्र"], results: [null, "क्", "रि"], entered: "क्रि" },
  {
    expected: "\u091C\u093C\u093F",
    keys: ["\u093F", "\u091C", "\u093C"],
    results: [null, null, "\u091C\u093C\u093F"],
    entered: "\u091C\u093C\u093F",
  },
  { expected: "स्त्रि", keys: ["ि", "स्", "त्", "र"], results: [null, null, "स्", "त्रि"], entered: "स्त्रि" },
];
