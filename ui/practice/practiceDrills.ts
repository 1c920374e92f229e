// The practice screen's fixed drills, default time and layouts. Students type the texts exactly as they
// stand: Devanagari in composed form; the last Hindi drill uses the typographic quotes ‘ and ’.
import type { LayoutId } from "../typing/layoutIds";

export interface PracticeDrill {
  id: string;
  title: string;
  /** Only the English drills have one; the screen does not show it. */
  category?: string;
  difficulty: "Beginner" | "Intermediate" | "Advanced";
  text: string;
}

export const EN_PRACTICE_DRILLS: readonly PracticeDrill[] = [
  {
    id: "en-home-row",
    title: "Home Row Rhythm",
    category: "Foundation",
    difficulty: "Beginner",
    text: "ask dad a fall; a lad had a salad; all falls add a glass; a glad lass asks",
  },
  {
    id: "en-top-bottom",
    title: "Full Alphabet Flow",
    category: "Alphabet",
    difficulty: "Beginner",
    text: "quick brown foxes jump over lazy dogs while bright sparks fly across the quiet night sky",
  },
  {
    id: "en-punctuation",
    title: "Capitalization & Punctuation",
    category: "Accuracy",
    difficulty: "Intermediate",
    text: "Every morning at 8:30 AM, Velmoran students practice clean posture, steady rhythm, and accurate keystrokes!",
  },
  {
    id: "en-numbers",
    title: "Numbers & Office Data",
    category: "Data Entry",
    difficulty: "Intermediate",
    text: "Invoice #4082 was issued on 28/11/2026 for 15 laptops at Rs. 42,500 each, totaling 6,37,500.",
  },
  {
    id: "en-paragraph",
    title: "Fluent Paragraph Drill",
    category: "Speed",
    difficulty: "Advanced",
    text: "Consistent daily practice builds lasting muscle memory. Focus on accuracy first, keep your wrists relaxed, and let your speed grow naturally over time.",
  },
];

export const HI_PRACTICE_DRILLS: readonly PracticeDrill[] = [
  {
    id: "hi-home-words",
    title: "सरल शब्द अभ्यास (Simple Words)",
    difficulty: "Beginner",
    text: "कल घर चल अब जल भर मन पर रख सच कह कर सब पल तर कर",
  },
  {
    id: "hi-matra-aa-i",
    title: "आ और इ की मात्रा (Matra Drill)",
    difficulty: "Beginner",
    text: "राम काम कर दिन गिन किताब लिख माता पिता का नाम सदा याद रख",
  },
  {
    id: "hi-conjuncts",
    title: "संयुक्त अक्षर (Halant & Conjuncts)",
    difficulty: "Intermediate",
    text: "नमस्ते भारत स्वास्थ शिक्षा ज्ञान विज्ञान राष्ट्र प्रगति और सत्य",
  },
  {
    id: "hi-sentence",
    title: "कार्यालय वाक्य (Office Hindi)",
    difficulty: "Advanced",
    text: "प्रतिदिन नियमित अभ्यास करने से हिंदी टंकण गति और शुद्धता में निरंतर सुधार होता है।",
  },
  {
    id: "hi-special-conjuncts",
    title: "विशेष संयुक्ताक्षर व विराम (Alt-Code / Symbols)",
    difficulty: "Advanced",
    text: "क्षत्रिय त्रिशूल ज्ञानी श्रमिक विद्यार्थी द्वार क्रांति प्रकाश राष्ट्र उद्देश्य चिह्न पूर्णविराम - ‘सत्यमेव जयते’।",
  },
];

export const DEFAULT_PRACTICE_SECONDS = 180;

export const PRACTICE_LAYOUTS: readonly LayoutId[] = ["en_qwerty", "hi_inscript", "hi_remington_gail", "hi_krutidev_010"];
