// The weak-key coach's word and sentence tables. Students type these texts as drills: keep them byte for
// byte, Devanagari in composed form with the nukta as a separate sign.

/** Five practice words per English letter. */
export const EN_LETTER_WORDS: Readonly<Record<string, readonly string[]>> = {
  a: ["admin", "accurate", "annual", "always", "action"],
  b: ["board", "branch", "budget", "balance", "better"],
  c: ["court", "clerk", "citizen", "central", "check"],
  d: ["draft", "district", "digital", "daily", "demand"],
  e: ["exam", "error", "every", "enter", "ensure"],
  f: ["focus", "final", "field", "file", "form"],
  g: ["govt", "grade", "guide", "grant", "group"],
  h: ["high", "hindi", "health", "honor", "house"],
  i: ["india", "index", "issue", "input", "item"],
  j: ["judge", "joint", "junior", "justice", "journal"],
  k: ["key", "keep", "knowledge", "kind", "known"],
  l: ["letter", "level", "local", "legal", "limit"],
  m: ["merit", "memo", "ministry", "month", "model"],
  n: ["name", "notice", "number", "national", "note"],
  o: ["office", "order", "official", "online", "open"],
  p: ["public", "paper", "panel", "portal", "pass"],
  q: ["quick", "quote", "quality", "query", "quiet"],
  r: ["report", "record", "rule", "result", "review"],
  s: ["speed", "state", "system", "service", "staff"],
  t: ["typing", "test", "target", "table", "total"],
  u: ["union", "unit", "update", "upload", "useful"],
  v: ["verify", "valid", "value", "vision", "voice"],
  w: ["word", "work", "write", "weekly", "window"],
  x: ["exam", "exact", "index", "extra", "export"],
  y: ["year", "your", "young", "yield", "daily"],
  z: ["zone", "zero", "citizen", "size", "analyze"],
};

/** One sentence per English letter. */
export const EN_LETTER_SENTENCES: Readonly<Record<string, string>> = {
  a: "Accurate administrative action always achieves annual targets.",
  b: "Bank branches balance daily budgets before closing.",
  c: "Civic clerks check every citizen certificate carefully.",
  d: "Digital documents deliver dependable district data.",
  e: "Every exam entry ensures error-free evaluation.",
  f: "Focused fingers follow fast formal formats.",
  g: "Government guidelines grant steady growth.",
  h: "High court hearings highlight honest habits.",
  i: "Indian institutes improve digital literacy.",
  j: "Junior judges join judicial panels.",
  k: "Keep keystrokes keen and knowledge clear.",
  l: "Legal letters list local limits clearly.",
  m: "Merit memos monitor monthly models.",
  n: "National notices note exact numbers.",
  o: "Official orders open online offices.",
  p: "Public portals pass paper panels promptly.",
  q: "Quick quality queries require quiet focus.",
  r: "Regular reports review reliable records.",
  s: "Steady speed sustains strong service.",
  t: "Timed typing tests train total precision.",
  u: "Union units upload useful updates.",
  v: "Valid values verify vital voices.",
  w: "Weekly written work wins wide trust.",
  x: "Exact exam indexes export extra data.",
  y: "Young typists yield yearly growth.",
  z: "Zero errors keep citizen zones organized.",
};

export interface HindiKeyDrill {
  words: readonly string[];
  sentence: string;
}

/** Words and a sentence per Devanagari key: consonants, vowels, vowel signs, anusvara and virama. */
export const HI_KEY_DRILL_TEXTS: Readonly<Record<string, HindiKeyDrill>> = {
  "क": { words: ["कलम", "कमल", "कार्यालय", "कौशल", "कंप्यूटर"], sentence: "कमल और करण कार्यालय में कंप्यूटर कौशल का अभ्यास करते हैं।" },
  "ख": { words: ["खबर", "खेल", "खर्च", "लेख", "मुख"], sentence: "अखिल ने खेल और खर्च का मुख्य लेख समय पर लिखा।" },
  "ग": { words: ["गगन", "नगर", "प्रगति", "नागरिक", "संगठन"], sentence: "गगन और नागरिक संगठन मिलकर नगर की प्रगति करते हैं।" },
  "घ": { words: ["घर", "घटना", "घोषणा", "संघर्ष", "मेघ"], sentence: "घर पर रहकर संघर्ष और घोषणा का सही विवरण लिखें।" },
  "च": { words: ["चल", "चमन", "चयन", "सूचना", "विचार"], sentence: "चमन ने चयन आयोग की सूचना पर गंभीर विचार किया।" },
  "ज": { words: ["जल", "जन", "जिला", "रोजगार", "योजना"], sentence: "जिला स्तर पर रोजगार योजना से जन जीवन सरल हुआ।" },
  "ट": { words: ["टंकण", "बटन", "नटखट", "प्रकट", "सटीक"], sentence: "नियमित टंकण अभ्यास से बटन पर सटीक नियंत्रण आता है।" },
  "ण": { words: ["कारण", "चरण", "प्रमाण", "पंजीकरण", "संपूर्ण"], sentence: "पंजीकरण और प्रमाण पत्र का संपूर्ण विवरण समय पर दें।" },
  "त": { words: ["तरह", "तथा", "त्वरित", "सत्य", "अत्यंत"], sentence: "त्वरित तथा सत्य कार्य प्रणाली अत्यंत महत्वपूर्ण होती है।" },
  "द": { words: ["दिन", "देश", "दक्षता", "आदेश", "संवाद"], sentence: "देश के विकास में दक्षता और संवाद की प्रमुख भूमिका है।" },
  "न": { words: ["नियम", "नया", "नियुक्ति", "सूचना", "शासन"], sentence: "नया नियम और नियुक्ति सूचना शासन द्वारा जारी की गई।" },
  "प": { words: ["पत्र", "पवन", "प्रशासन", "परीक्षा", "प्रतिवेदन"], sentence: "प्रशासनिक परीक्षा और पत्र प्रतिवेदन समय पर तैयार करें।" },
  "ब": { words: ["बल", "बात", "बैंक", "अभिलेख", "प्रबंधन"], sentence: "बैंक और अभिलेख प्रबंधन में शुद्धता बहुत जरूरी है।" },
  "भ": { words: ["भारत", "भवन", "अभ्यास", "विभाग", "संभव"], sentence: "भारत के हर विभाग में नियमित अभ्यास से सफलता संभव है।" },
  "म": { words: ["मन", "समय", "महत्वपूर्ण", "माध्यम", "नियम"], sentence: "समय का पालन करना प्रत्येक महत्वपूर्ण कार्य का आधार है।" },
  "य": { words: ["यह", "योजना", "कार्यालय", "न्यायालय", "योग्य"], sentence: "योग्य अभ्यर्थी कार्यालय और न्यायालय में सेवा देते हैं।" },
  "र": { words: ["रमेश", "सरकार", "प्रकार", "राष्ट्रीय", "निरंतर"], sentence: "राष्ट्रीय स्तर पर सरकार निरंतर डिजिटल सेवा बढ़ा रही है।" },
  "ल": { words: ["फल", "लोक", "कौशल", "सफलता", "कार्यालय"], sentence: "लोक सेवा में कौशल और लगन से सफलता अवश्य मिलती है।" },
  "व": { words: ["वन", "विवरण", "विकास", "व्यवस्था", "सेवा"], sentence: "विकास व्यवस्था और सेवा का विवरण पोर्टल पर उपलब्ध है।" },
  "श": { words: ["शहर", "शिक्षा", "शासन", "कौशल", "निर्देश"], sentence: "शिक्षा और शासन के निर्देश सभी शहरों में लागू हैं।" },
  "स": { words: ["सत्य", "समय", "सरकारी", "संदेश", "सुधार"], sentence: "समय पर सरकारी संदेश मिलने से कार्य में सुधार होता है।" },
  "ह": { words: ["हम", "हर", "हिंदी", "महत्व", "सहायता"], sentence: "हम सभी को हिंदी टंकण के महत्व को समझना चाहिए।" },
  "अ": { words: ["अब", "अमर", "अभ्यास", "अधिकारी", "अत्यंत"], sentence: "अब अधिकारी ने अत्यंत महत्वपूर्ण अभ्यास कार्य शुरू किया।" },
  "आ": { words: ["आज", "आदेश", "आयोग", "आवेदन", "आधार"], sentence: "आज आयोग ने आवेदन और आधार सत्यापन का आदेश दिया।" },
  "इ": { words: ["इस", "इधर", "इरादा", "इतिहास", "इकाई"], sentence: "इस इकाई ने इतिहास में नया कीर्तिमान स्थापित किया।" },
  "उ": { words: ["उस", "उधर", "उत्तम", "उपलब्ध", "उन्नति"], sentence: "उत्तम अभ्यास से उन्नति के नए अवसर उपलब्ध होते हैं।" },
  "ए": { words: ["एक", "एकता", "एवं", "एकत्र", "ऐतिहासिक"], sentence: "एकता एवं अनुशासन से ऐतिहासिक सफलता प्राप्त होती है।" },
  "ओ": { words: ["ओर", "ओज", "दोनों", "योजनाओं", "सेवाओं"], sentence: "दोनों ओर से योजनाओं और सेवाओं का लाभ मिल रहा है।" },
  "ा": { words: ["नाम", "काम", "राम", "भारत", "सरकार"], sentence: "भारत सरकार का नाम और काम हर नागरिक जानता है।" },
  "ि": { words: ["दिन", "लिख", "किताब", "नियम", "शिक्षा"], sentence: "दिन में नियमित किताब लिखकर शिक्षा का नियम निभाएँ।" },
  "ी": { words: ["नीला", "पानी", "सरकारी", "नीति", "सूची"], sentence: "सरकारी नीति की पूरी सूची समय पर जारी की गई।" },
  "ु": { words: ["सुख", "गुरु", "सुबह", "सुगम", "सुविधा"], sentence: "सुबह गुरु के मार्गदर्शन से सुगम सुविधा प्राप्त हुई।" },
  "ू": { words: ["फूल", "धूप", "सूचना", "कानून", "संपूर्ण"], sentence: "संपूर्ण सूचना और कानून का पालन करना आवश्यक है।" },
  "े": { words: ["सेवा", "देश", "क्षेत्र", "मेला", "आवेदन"], sentence: "देश के हर क्षेत्र में सेवा आवेदन ऑनलाइन हो रहे हैं।" },
  "ै": { words: ["पैसा", "कैसा", "सैनिक", "बैठक", "दैनिक"], sentence: "दैनिक बैठक में सैनिकों के कल्याण पर चर्चा हुई।" },
  "ो": { words: ["लोग", "मोर", "योजना", "आयोग", "रोजगार"], sentence: "लोगों को आयोग की रोजगार योजना से बड़ा लाभ मिला।" },
  "ौ": { words: ["और", "दौर", "मौसम", "कौशल", "गौरव"], sentence: "कौशल और परिश्रम से देश का गौरव बढ़ता है।" },
  "ं": { words: ["रंग", "संग", "दिनांक", "मंत्रालय", "संगठन"], sentence: "दिनांक सहित मंत्रालय और संगठन का संवाद दर्ज करें।" },
  "्": { words: ["सत्य", "नमस्ते", "स्वास्थ्य", "कार्यालय", "त्वरित"], sentence: "कार्यालय में त्वरित और सत्य कार्य संस्कृति अपनाएँ।" },
};

export const EN_WEAK_KEY_FALLBACK =
  "accurate verify citizen quick zone exact report digital service office quality merit notice. Consistent daily practice improves both typing speed and accuracy.";

export const HI_WEAK_KEY_FALLBACK =
  "क ग प च ट ब ण न घ ल ज र कार्यालय अभिलेखों सेवाओं त्वरित नागरिक दक्षता अत्यंत महत्वपूर्ण। प्रतिदिन नियमित हिंदी टंकण अभ्यास से गति और शुद्धता बढ़ती है।";
