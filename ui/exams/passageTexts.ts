// The wording of the exam passages and of the exam presets' own passages. Hindi texts are in NFC, so each
// nukta letter is its base letter followed by the nukta sign (U+093C), as the Hindi layouts type it.

export interface ExamPassage {
  id: string;
  title: string;
  topic: string;
  /** One paragraph, without line breaks. */
  text: string;
}

// Texts that several passages share: own passages repeat an exam passage, or its first two sentences.
const EN_GOVERNANCE_HEAD =
  "Public administration in India is moving steadily from paper files to digital platforms that serve citizens promptly and openly. Online services for certificates, pensions and grievances reduce delays, cut costs and bring government offices closer to citizens.";
const EN_GOVERNANCE = `${EN_GOVERNANCE_HEAD} Yet good governance still depends on trained staff who handle records with care.`;
const EN_OFFICE =
  "Modern office communication relies on clear letters, short notes and organised electronic mail. Every message should state its purpose in the first line, give the facts in plain language and close with the action expected from the reader. Careful drafting saves time and builds trust between departments.";
const EN_HIGH_COURT_CLERKS =
  "Clerks of the High Court prepare cause lists, order sheets and copies of judgements every working day. Each document must be typed exactly as dictated, without error.";
const HI_EGOVERNANCE_HEAD =
  "बिहार राज्य में ई-गवर्नेंस के माध्यम से सरकारी सेवाएँ अब नागरिकों तक तेज़ी और पारदर्शिता के साथ पहुँच रही हैं। डेटा एंट्री ऑपरेटर भूमि अभिलेख और पेंशन के आवेदन ऑनलाइन दर्ज करते हैं।";
const HI_EGOVERNANCE = `${HI_EGOVERNANCE_HEAD} शुद्ध एवं समयबद्ध डेटा संधारण ही सुशासन की मज़बूत नींव है।`;
const HI_OFFICE_TYPING_SKILL =
  "सरकारी कार्यालयों में हिंदी टंकण का कौशल प्रत्येक लिपिक के लिए आवश्यक योग्यता बन गया है। नियमित अभ्यास से टंकक पत्र, टिप्पणी और आदेश शीघ्रता एवं शुद्धता से तैयार कर सकता है।";
const HI_UNICODE_TYPING =
  "मंगल यूनिकोड फ़ॉन्ट में टंकित हिंदी पाठ प्रत्येक कंप्यूटर पर बिना परिवर्तन के सही रूप में दिखता है। इसी कारण सरकारी कार्यालयों और टंकण परीक्षाओं में यूनिकोड टंकण को प्राथमिकता दी जाती है।";

export const EN_EXAM_PASSAGES: readonly ExamPassage[] = [
  {
    id: "en-exam-01",
    title: "Public Administration & Digital Governance",
    topic: "Governance",
    text: EN_GOVERNANCE,
  },
  {
    id: "en-exam-02",
    title: "Modern Office Communication",
    topic: "Office",
    text: EN_OFFICE,
  },
  {
    id: "en-exam-03",
    title: "Judicial Record Management",
    topic: "Judiciary",
    text: "Courts across the country are digitising case files so that judges, lawyers and litigants can trace every order. A judicial record must be typed with complete accuracy, because one wrong word in a name or a date can change a decree.",
  },
  {
    id: "en-exam-04",
    title: "Fundamental Duties of Citizens",
    topic: "Constitution",
    text: "The Constitution lists fundamental duties that every citizen should honour in daily life. These include respect for the national flag, protection of public property and the promotion of harmony among all people.",
  },
  {
    id: "en-exam-05",
    title: "Digital Payments & Financial Inclusion",
    topic: "Banking",
    text: "Digital payments have brought banking services to small shops, farmers and daily wage earners in remote villages. Mobile wallets and instant transfers reduce the need for cash, while simple accounts help families save safely.",
  },
  {
    id: "en-exam-06",
    title: "Indian Railways & Logistics Network",
    topic: "Transport",
    text: "Indian Railways carries millions of passengers and a vast volume of freight across the nation. Dedicated freight corridors, modern signalling and digital booking systems are making the network faster, safer and far more reliable.",
  },
  {
    id: "en-exam-07",
    title: "Water Conservation & Green Cities",
    topic: "Environment",
    text: "Water conservation has become an urgent task for growing cities. Rainwater harvesting, the revival of old ponds and careful reuse of treated water can keep urban areas green and healthy.",
  },
  {
    id: "en-exam-08",
    title: "Rural Healthcare & Telemedicine",
    topic: "Healthcare",
    text: "Telemedicine allows doctors in district hospitals to advise patients in distant villages through a simple video call. Combined with trained health workers and mobile clinics, it brings timely care to remote families.",
  },
  {
    id: "en-exam-09",
    title: "National Education Policy & Skill Training",
    topic: "Education",
    text: "The national education policy stresses learning in the mother tongue, practical skills and regular assessment. Vocational training prepares young people for productive work early on.",
  },
  {
    id: "en-exam-10",
    title: "Cybersecurity & Data Protection",
    topic: "Technology",
    text: "Cybersecurity protects government networks and personal data from theft and misuse. Strong passwords, regular software updates and careful handling of unknown links are habits that every office worker should follow.",
  },
  {
    id: "en-exam-11",
    title: "Agricultural Modernization & Rural Markets",
    topic: "Agriculture",
    text: "Modern farming methods, soil testing and better seeds are raising crop yields across rural India. Electronic markets let farmers compare prices in many mandis and sell produce at a fair rate.",
  },
  {
    id: "en-exam-12",
    title: "Renewable Energy & Solar Mission",
    topic: "Energy",
    text: "The solar mission aims to make clean energy available to homes, schools and industries throughout the country. Rooftop panels and large solar parks reduce pollution and lower electricity bills.",
  },
  {
    id: "en-exam-13",
    title: "Right to Information & Transparency",
    topic: "Governance",
    text: "The Right to Information Act empowers any citizen to seek records from a public authority within a fixed period. Such transparency discourages corruption and encourages officers to keep files complete and current.",
  },
  {
    id: "en-exam-14",
    title: "Disaster Management & Early Warning",
    topic: "Safety",
    text: "Disaster management authorities prepare plans for floods, cyclones and earthquakes long before they strike. Early warning messages sent through radio, television and mobile phones help families move to safety in time.",
  },
  {
    id: "en-exam-15",
    title: "Small Enterprises & MSME Growth",
    topic: "Economy",
    text: "Micro, small and medium enterprises provide employment to millions of workers in towns and villages. Easy credit, simple registration and access to online markets help these firms grow.",
  },
  {
    id: "en-exam-16",
    title: "Parliamentary Procedure & Legislative Records",
    topic: "Polity",
    text: "Parliament follows a detailed procedure for introducing, debating and passing every bill. The proceedings of both houses are recorded word for word and remain an important source for lawmakers.",
  },
  {
    id: "en-exam-17",
    title: "Urban Mobility & Metro Rail Systems",
    topic: "Infrastructure",
    text: "Metro rail systems have changed daily travel in many large cities by offering quick, clean and affordable journeys. Integrated ticketing, feeder buses and safe footpaths encourage people to leave private vehicles behind.",
  },
  {
    id: "en-exam-18",
    title: "Space Research & Satellite Applications",
    topic: "Science",
    text: "Indian space research has launched satellites that support weather forecasting, communication and navigation. Remote sensing data helps planners map forests, monitor crops and respond quickly to natural disasters.",
  },
  {
    id: "en-exam-19",
    title: "Public Distribution & Food Security",
    topic: "Welfare",
    text: "The public distribution system supplies grains at low prices to needy families. Digital ration cards and biometric checks at fair price shops have reduced leakage and improved supply.",
  },
  {
    id: "en-exam-20",
    title: "Panchayati Raj & Local Self-Governance",
    topic: "Governance",
    text: "Panchayati Raj institutions give villages the power to plan and manage their own development. The gram sabha decides local priorities such as village roads, drinking water and schools.",
  },
  {
    id: "en-exam-21",
    title: "Postal Network & Rural Banking",
    topic: "Banking",
    text: "Post offices have served rural India for generations with letters, parcels and small savings schemes. Payment banks run through the postal network now offer deposits and transfers at the very doorstep.",
  },
  {
    id: "en-exam-22",
    title: "Cleanliness & Waste Management",
    topic: "Environment",
    text: "A clean neighbourhood begins with the separation of wet and dry waste at home. Municipal bodies collect, process and recycle this waste, turning kitchen refuse into compost and plastic into products.",
  },
  {
    id: "en-exam-23",
    title: "National Highways & Freight Corridors",
    topic: "Infrastructure",
    text: "National highways and freight corridors link ports, factories and markets across the country. Faster movement of goods lowers transport costs and helps farmers and traders reach distant buyers.",
  },
  {
    id: "en-exam-24",
    title: "Women Entrepreneurship & Self-Help Groups",
    topic: "Social",
    text: "Self-help groups have enabled rural women to save money, borrow at fair rates and start small businesses. Their success has strengthened families and whole village communities.",
  },
  {
    id: "en-exam-25",
    title: "Tax Administration & Simplified Filing",
    topic: "Economy",
    text: "Tax administration has become simpler with online registration, prefilled forms and quick refunds. Honest taxpayers can now file returns from home, while data analysis helps officials detect evasion.",
  },
  {
    id: "en-exam-26",
    title: "Telecommunications & Rural Broadband",
    topic: "Technology",
    text: "Telecommunication networks and rural broadband are connecting remote villages to the digital economy. Students attend online classes, farmers check weather reports and traders receive payments on their phones.",
  },
  {
    id: "en-exam-27",
    title: "Heritage Conservation & Sustainable Tourism",
    topic: "Culture",
    text: "India has a rich heritage of forts, temples, museums and traditional crafts. Careful conservation and responsible tourism protect these treasures while creating income for guides and artisans.",
  },
  {
    id: "en-exam-28",
    title: "Office Circular: Annual Inspection Schedule",
    topic: "Office",
    text: "All sections are informed that the annual inspection of files, registers and equipment will be held next month. Section officers shall update their records and submit a brief compliance report before the inspection.",
  },
  {
    id: "en-exam-29",
    title: "Consumer Protection & E-Commerce Rules",
    topic: "Law",
    text: "Consumer protection rules require online sellers to display prices, return policies and seller details. Buyers may complain to consumer commissions when goods are defective or delayed.",
  },
  {
    id: "en-exam-30",
    title: "Forest Conservation & Wildlife Corridors",
    topic: "Environment",
    text: "Forests provide clean air, water and shelter for countless species. Wildlife corridors connect protected areas so that elephants and tigers move safely between them.",
  },
  {
    id: "en-exam-31",
    title: "Administrative Ethics & Public Service",
    topic: "Ethics",
    text: "Integrity, impartiality and compassion are the foundations of public service. An ethical officer treats every citizen with respect, guards public money and decides without fear or favour.",
  },
  {
    id: "en-exam-32",
    title: "Value of Steady Typing Practice",
    topic: "Practice",
    text: "Steady typing practice builds speed and accuracy far better than occasional long sessions. A learner who types carefully for twenty minutes every day soon develops rhythm, confidence and the calm focus needed in examinations.",
  },
];

export const HI_EXAM_PASSAGES: readonly ExamPassage[] = [
  {
    id: "hi-exam-01",
    title: "बिहार राज्य ई-गवर्नेंस एवं डेटा संधारण",
    topic: "ई-गवर्नेंस",
    text: HI_EGOVERNANCE,
  },
  {
    id: "hi-exam-02",
    title: "आधुनिक कार्यालय एवं डिजिटल शासन",
    topic: "प्रशासन",
    text: "आधुनिक कार्यालयों में फाइलों का काम अब ई-ऑफिस प्रणाली के द्वारा किया जाता है, जिससे समय और कागज़ की बचत होती है। कर्मचारी टिप्पणी, पत्र और आदेश कंप्यूटर पर टंकित करते हैं और अधिकारी उन्हें ऑनलाइन स्वीकृत करते हैं।",
  },
  {
    id: "hi-exam-03",
    title: "न्यायालयीन अभिलेख एवं विधिक टंकण",
    topic: "न्यायपालिका",
    text: "न्यायालयों में आदेश पत्रक और निर्णय की प्रतियाँ प्रतिदिन बड़ी संख्या में तैयार की जाती हैं। विधिक टंकण में एक अक्षर की भूल किसी नाम या तिथि का अर्थ बदल सकती है, इसलिए शुद्धता आवश्यक है।",
  },
  {
    id: "hi-exam-04",
    title: "भारतीय संविधान एवं मौलिक कर्तव्य",
    topic: "संविधान",
    text: "भारतीय संविधान नागरिकों को मौलिक अधिकार देने के साथ-साथ कुछ मौलिक कर्तव्य भी निर्धारित करता है। राष्ट्रीय ध्वज और राष्ट्रगान का सम्मान करना, सार्वजनिक संपत्ति की रक्षा करना तथा सभी में भाईचारे की भावना बढ़ाना प्रत्येक नागरिक का दायित्व है।",
  },
  {
    id: "hi-exam-05",
    title: "डिजिटल भुगतान एवं वित्तीय समावेशन",
    topic: "बैंकिंग",
    text: "डिजिटल भुगतान ने छोटे दुकानदारों, किसानों और मज़दूरों को भी बैंकिंग सेवाओं से जोड़ दिया है। मोबाइल फ़ोन से तुरंत धनराशि भेजने की सुविधा ने नकद लेन-देन की आवश्यकता को बहुत घटा दिया है।",
  },
  {
    id: "hi-exam-06",
    title: "भारतीय रेल एवं यात्री सेवाएँ",
    topic: "परिवहन",
    text: "भारतीय रेल प्रतिदिन लाखों यात्रियों को देश के एक कोने से दूसरे कोने तक पहुँचाती है। ऑनलाइन आरक्षण, स्वच्छ स्टेशन और समय पर चलने वाली गाड़ियाँ यात्रियों का अनुभव लगातार बेहतर बना रही हैं।",
  },
  {
    id: "hi-exam-07",
    title: "जल संरक्षण एवं हरित विकास",
    topic: "पर्यावरण",
    text: "बढ़ते शहरों में जल संकट एक गंभीर चुनौती बन गया है, इसलिए वर्षा जल संचयन आवश्यक है। पुराने तालाबों का पुनर्जीवन, पेड़ लगाना और उपचारित जल का पुनः उपयोग हरित विकास की दिशा में महत्वपूर्ण कदम हैं।",
  },
  {
    id: "hi-exam-08",
    title: "ग्रामीण स्वास्थ्य एवं टेलीमेडिसिन",
    topic: "स्वास्थ्य",
    text: "टेलीमेडिसिन के माध्यम से ज़िला अस्पताल के चिकित्सक दूर के गाँवों में रहने वाले रोगियों को वीडियो कॉल पर परामर्श देते हैं। प्रशिक्षित स्वास्थ्य कार्यकर्ता और चलती-फिरती डिस्पेंसरी इस सेवा को प्रभावी बनाते हैं।",
  },
  {
    id: "hi-exam-09",
    title: "नई शिक्षा नीति एवं कौशल विकास",
    topic: "शिक्षा",
    text: "नई शिक्षा नीति मातृभाषा में पढ़ाई, व्यावहारिक ज्ञान और निरंतर मूल्यांकन पर विशेष बल देती है। विद्यालय स्तर से ही व्यावसायिक प्रशिक्षण मिलने से युवा आत्मनिर्भर बनते हैं और रोज़गार के अवसर पाते हैं।",
  },
  {
    id: "hi-exam-10",
    title: "साइबर सुरक्षा एवं डेटा संरक्षण",
    topic: "तकनीक",
    text: "साइबर सुरक्षा सरकारी नेटवर्क और नागरिकों की व्यक्तिगत जानकारी को चोरी तथा दुरुपयोग से बचाती है। मज़बूत पासवर्ड, नियमित अद्यतन और अनजान लिंक से सावधानी प्रत्येक कर्मचारी की दैनिक आदत होनी चाहिए।",
  },
  {
    id: "hi-exam-11",
    title: "कृषि आधुनिकीकरण एवं ई-मंडी",
    topic: "कृषि",
    text: "मृदा परीक्षण, उन्नत बीज और आधुनिक सिंचाई पद्धतियों से किसानों की उपज लगातार बढ़ रही है। ई-मंडी के माध्यम से अब किसान अनेक मंडियों के भाव देखकर अपनी फ़सल उचित मूल्य पर बेच सकते हैं।",
  },
  {
    id: "hi-exam-12",
    title: "सौर ऊर्जा एवं स्वच्छ भविष्य",
    topic: "ऊर्जा",
    text: "सौर ऊर्जा मिशन का उद्देश्य देश के प्रत्येक घर, विद्यालय और उद्योग तक स्वच्छ बिजली पहुँचाना है। छतों पर लगे सौर पैनल और बड़े सौर पार्क प्रदूषण घटाते हैं तथा बिजली का बिल भी कम करते हैं।",
  },
  {
    id: "hi-exam-13",
    title: "सूचना का अधिकार एवं पारदर्शिता",
    topic: "शासन",
    text: "सूचना का अधिकार अधिनियम प्रत्येक नागरिक को किसी भी लोक प्राधिकरण से निर्धारित समय में जानकारी माँगने का अधिकार देता है। इससे प्रशासन में पारदर्शिता आती है और भ्रष्टाचार कम होता है।",
  },
  {
    id: "hi-exam-14",
    title: "आपदा प्रबंधन एवं पूर्व चेतावनी",
    topic: "सुरक्षा",
    text: "आपदा प्रबंधन प्राधिकरण बाढ़, चक्रवात और भूकंप जैसी आपदाओं से निपटने की योजना पहले से तैयार रखते हैं। रेडियो, टेलीविज़न और मोबाइल संदेशों से मिली पूर्व चेतावनी से लोग समय पर सुरक्षित स्थानों तक पहुँचते हैं।",
  },
  {
    id: "hi-exam-15",
    title: "सूक्ष्म, लघु एवं मध्यम उद्यम",
    topic: "अर्थव्यवस्था",
    text: "सूक्ष्म, लघु एवं मध्यम उद्यम कस्बों और गाँवों में लाखों लोगों को रोज़गार देते हैं। आसान ऋण, सरल पंजीकरण और ऑनलाइन बाज़ार तक पहुँच से ये उद्यम निरंतर प्रगति कर रहे हैं।",
  },
  {
    id: "hi-exam-16",
    title: "संसदीय कार्यप्रणाली एवं अभिलेख",
    topic: "राजव्यवस्था",
    text: "संसद में प्रत्येक विधेयक को प्रस्तुत करने, उस पर चर्चा करने और उसे पारित करने की एक निश्चित प्रक्रिया है। दोनों सदनों की कार्यवाही का शब्दशः अभिलेख रखा जाता है, जो महत्वपूर्ण संदर्भ बनता है।",
  },
  {
    id: "hi-exam-17",
    title: "शहरी परिवहन एवं मेट्रो रेल",
    topic: "अवसंरचना",
    text: "मेट्रो रेल ने बड़े शहरों में दैनिक यात्रा को तेज़, स्वच्छ और सस्ता बना दिया है। एकीकृत टिकट प्रणाली, फ़ीडर बसें और सुरक्षित पैदल पथ अधिक लोगों को सार्वजनिक परिवहन अपनाने के लिए प्रेरित करते हैं।",
  },
  {
    id: "hi-exam-18",
    title: "अंतरिक्ष विज्ञान एवं भारतीय उपग्रह",
    topic: "विज्ञान",
    text: "भारतीय अंतरिक्ष अनुसंधान संगठन ने मौसम पूर्वानुमान, संचार और नौवहन के लिए अनेक उपग्रह प्रक्षेपित किए हैं। सुदूर संवेदन से प्राप्त आँकड़े वनों के मानचित्रण, फ़सलों की निगरानी और आपदा राहत में सहायक होते हैं।",
  },
  {
    id: "hi-exam-19",
    title: "सार्वजनिक वितरण प्रणाली एवं खाद्य सुरक्षा",
    topic: "कल्याण",
    text: "सार्वजनिक वितरण प्रणाली ज़रूरतमंद परिवारों को सस्ता अनाज उपलब्ध कराती है। डिजिटल राशन कार्ड और उचित मूल्य की दुकानों पर बायोमेट्रिक सत्यापन से वितरण में पारदर्शिता बढ़ी है और अनियमितताएँ काफ़ी घटी हैं।",
  },
  {
    id: "hi-exam-20",
    title: "पंचायती राज एवं ग्राम स्वराज",
    topic: "शासन",
    text: "पंचायती राज व्यवस्था गाँवों को अपने विकास की योजना स्वयं बनाने और लागू करने का अधिकार देती है। ग्राम सभा सड़क, पेयजल, विद्यालय और स्वच्छता जैसे स्थानीय विषयों पर मिलकर निर्णय लेती है।",
  },
  {
    id: "hi-exam-21",
    title: "डाकघर एवं ग्रामीण बैंकिंग सेवाएँ",
    topic: "बैंकिंग",
    text: "डाकघर पीढ़ियों से ग्रामीण भारत में पत्र, पार्सल और छोटी बचत योजनाओं की सेवा दे रहे हैं। डाक नेटवर्क से जुड़े भुगतान बैंक अब गाँव के लोगों को घर पर जमा और निकासी की सुविधा देते हैं।",
  },
  {
    id: "hi-exam-22",
    title: "स्वच्छ भारत एवं कचरा प्रबंधन",
    topic: "स्वच्छता",
    text: "स्वच्छता की शुरुआत घर पर गीले और सूखे कचरे को अलग-अलग रखने से होती है। नगर निकाय कचरे का प्रसंस्करण करते हैं, जिससे रसोई के कचरे से खाद और प्लास्टिक से उपयोगी वस्तुएँ बनती हैं।",
  },
  {
    id: "hi-exam-23",
    title: "राष्ट्रीय राजमार्ग एवं माल परिवहन",
    topic: "अवसंरचना",
    text: "राष्ट्रीय राजमार्ग और समर्पित माल गलियारे देश के बंदरगाहों, कारख़ानों और बाज़ारों को जोड़ते हैं। माल की तेज़ ढुलाई से परिवहन लागत घटती है और किसान तथा व्यापारी दूर के ख़रीदारों तक पहुँचते हैं।",
  },
  {
    id: "hi-exam-24",
    title: "महिला सशक्तिकरण एवं स्वयं सहायता समूह",
    topic: "समाज",
    text: "स्वयं सहायता समूहों ने ग्रामीण महिलाओं को बचत करने, ऋण लेने और छोटे व्यवसाय शुरू करने में सक्षम बनाया है। इससे परिवारों की आय और महिलाओं का आत्मविश्वास दोनों बढ़े हैं।",
  },
  {
    id: "hi-exam-25",
    title: "कर प्रशासन एवं ऑनलाइन रिटर्न",
    topic: "अर्थव्यवस्था",
    text: "ऑनलाइन पंजीकरण, पहले से भरे प्रपत्र और शीघ्र धनवापसी से कर प्रशासन बहुत सरल हो गया है। ईमानदार करदाता अब घर बैठे रिटर्न भर सकते हैं और विभाग आँकड़ों के विश्लेषण से कर चोरी पकड़ता है।",
  },
  {
    id: "hi-exam-26",
    title: "दूरसंचार क्रांति एवं ग्राम इंटरनेट",
    topic: "तकनीक",
    text: "दूरसंचार क्रांति और ग्रामीण ब्रॉडबैंड ने दूरदराज़ के गाँवों को डिजिटल अर्थव्यवस्था से जोड़ दिया है। आज विद्यार्थी ऑनलाइन कक्षाओं में पढ़ते हैं, किसान मौसम की जानकारी देखते हैं और व्यापारी मोबाइल पर भुगतान पाते हैं।",
  },
  {
    id: "hi-exam-27",
    title: "सांस्कृतिक धरोहर एवं पर्यटन विकास",
    topic: "संस्कृति",
    text: "भारत के किले, मंदिर, संग्रहालय और पारंपरिक हस्तशिल्प हमारी समृद्ध सांस्कृतिक धरोहर के प्रतीक हैं। इनका संरक्षण और ज़िम्मेदार पर्यटन स्थानीय गाइडों तथा कारीगरों के लिए आय के साधन भी बनाता है।",
  },
  {
    id: "hi-exam-28",
    title: "कार्यालयीन परिपत्र: वार्षिक निरीक्षण",
    topic: "कार्यालय",
    text: "सभी अनुभागों को सूचित किया जाता है कि फाइलों, पंजियों और उपकरणों का वार्षिक निरीक्षण आगामी माह में होगा, अतः सभी अनुभाग अधिकारी अपने अभिलेख अद्यतन रखें।",
  },
  {
    id: "hi-exam-29",
    title: "उपभोक्ता संरक्षण एवं ई-कॉमर्स नियम",
    topic: "कानून",
    text: "उपभोक्ता संरक्षण नियमों के अनुसार ऑनलाइन विक्रेताओं को मूल्य और वापसी नीति स्पष्ट रूप से दिखानी होती है। दोषपूर्ण सामान की शिकायत उपभोक्ता आयोग में दर्ज की जा सकती है।",
  },
  {
    id: "hi-exam-30",
    title: "वन संरक्षण एवं जैव विविधता",
    topic: "पर्यावरण",
    text: "वन स्वच्छ वायु, जल और अनगिनत जीव-जंतुओं को आश्रय देते हैं। वन्यजीव गलियारे संरक्षित क्षेत्रों को जोड़ते हैं, ताकि हाथी और बाघ एक वन से दूसरे वन तक सुरक्षित जा सकें।",
  },
  {
    id: "hi-exam-31",
    title: "लोक सेवा में नैतिकता एवं कर्तव्यनिष्ठा",
    topic: "नैतिकता",
    text: "ईमानदारी, निष्पक्षता और संवेदनशीलता लोक सेवा के मूल आधार हैं। नैतिक अधिकारी नागरिकों का सम्मान करता है, सार्वजनिक धन की रक्षा करता है और बिना भय या पक्षपात के निर्णय लेता है।",
  },
  {
    id: "hi-exam-32",
    title: "नियमित टंकण अभ्यास का महत्व",
    topic: "अभ्यास",
    text: "कभी-कभार लंबे अभ्यास की तुलना में प्रतिदिन थोड़ा-थोड़ा टंकण अभ्यास गति और शुद्धता अधिक बढ़ाता है। प्रतिदिन बीस मिनट ध्यानपूर्वक अभ्यास करने वाला विद्यार्थी शीघ्र लय और आत्मविश्वास पा लेता है।",
  },
];

/** The own passage of each exam preset, by its passage id. */
export const OWN_PASSAGE_TEXTS: Readonly<Record<string, string>> = {
  "passage-en-common":
    "A general typing test measures how quickly and accurately a candidate can reproduce a passage on the keyboard. Candidates should sit upright, keep their eyes on the screen and type at an even pace without rushing difficult words.",
  "passage-hi-common-mangal": HI_OFFICE_TYPING_SKILL,
  "passage-hi-common-kruti": HI_EGOVERNANCE_HEAD,
  "passage-en-ssc-cgl": EN_GOVERNANCE_HEAD,
  "passage-hi-ssc-cgl": HI_UNICODE_TYPING,
  "passage-en-ssc-sample": EN_GOVERNANCE,
  "passage-hi-ssc-chsl": HI_OFFICE_TYPING_SKILL,
  "passage-en-office": EN_OFFICE,
  "passage-hi-cpct-sample": HI_OFFICE_TYPING_SKILL,
  "passage-hi-digital": HI_UNICODE_TYPING,
  "passage-en-mphc": EN_HIGH_COURT_CLERKS,
  "passage-hi-mphc": HI_UNICODE_TYPING,
  "passage-en-discipline":
    "A court clerk must combine speed with strict discipline at the keyboard. No backspace is allowed in this test, so read each word carefully before typing it. Steady attention to names, dates and case numbers prevents costly clerical mistakes.",
  "passage-en-sc-legal":
    "The appellant contends that the impugned order was passed without hearing him and violates natural justice. Having examined the record, this Court finds merit in the contention, sets aside the order and remits the matter for reconsideration.",
  "passage-en-rrb":
    "Railway operations depend on close coordination between station masters, signal staff, guards and loco pilots. Reservation clerks must issue tickets accurately, announce changes in train timings clearly and help passengers with courtesy. Punctual trains and clean stations reflect the dedication of thousands of employees.",
  "passage-hi-rrb": HI_EGOVERNANCE_HEAD,
  "passage-en-beltron":
    "Data entry operators play a key role in the state e-governance programme. They enter land records, scholarship forms, ration card details and pension files into online portals. Accurate entries allow citizens to receive benefits on time, while careless mistakes can delay payments and create needless complaints.",
  "passage-hi-beltron": HI_EGOVERNANCE_HEAD,
  "passage-en-patna-hc": EN_HIGH_COURT_CLERKS,
  "passage-hi-patna-hc": HI_UNICODE_TYPING,
  "passage-en-bihar-civil":
    "District courts maintain registers of suits, summons and orders. Typists prepare these documents neatly so that hearings proceed without delay.",
  "passage-hi-bihar-civil": HI_OFFICE_TYPING_SKILL,
  "passage-en-bssc":
    "Secretariat staff move files through proper channels, record notes on each page and issue orders only after due approval.",
  "passage-hi-bssc": HI_EGOVERNANCE_HEAD,
  "passage-en-police":
    "Police stations keep daily diaries, complaint registers and dispatch records that must be accurate and complete. A ministerial head constable types reports, letters and wireless messages quickly so that officers can act without delay.",
  "passage-hi-police-mangal": HI_OFFICE_TYPING_SKILL,
  "passage-hi-police-kruti": HI_EGOVERNANCE_HEAD,
  "passage-en-aiims":
    "Hospital offices manage admission forms, discharge summaries and laboratory reports every day. Accurate medical records help doctors treat patients safely and support clinical research.",
  "passage-hi-aiims": HI_UNICODE_TYPING,
  "passage-en-dsssb":
    "Municipal bodies look after roads, drains, street lights, parks and the collection of property tax. Their clerical staff maintain files, draft notices and update records so that residents receive prompt and fair service.",
  "passage-hi-dsssb-mangal": HI_OFFICE_TYPING_SKILL,
  "passage-hi-dsssb-kruti": HI_EGOVERNANCE_HEAD,
  "passage-en-kvs":
    "School offices maintain admission registers, attendance sheets, fee receipts and examination results. A junior secretariat assistant prepares letters and reports that keep teachers, parents and the regional office well informed.",
  "passage-hi-kvs-mangal": HI_UNICODE_TYPING,
  "passage-hi-kvs-kruti": HI_EGOVERNANCE_HEAD,
  "passage-en-capf":
    "Armed police forces guarding the borders depend on efficient offices for pay, leave, rations and equipment. Ministerial staff type movement orders and supply indents that keep every unit ready for duty.",
  "passage-hi-capf": HI_OFFICE_TYPING_SKILL,
  "passage-en-phc-legal":
    "The petition is allowed. The respondents are directed to reconsider the claim of the petitioner within eight weeks and pass a reasoned speaking order.",
  "passage-en-phc-normal":
    "The registry receives new petitions, checks them for defects and lists them before the appropriate bench on the next working day.",
  "passage-en-upsssc":
    "State departments exchange letters, memos and reminders daily, and each one must be drafted in clear language.",
  "passage-hi-upsssc-mangal": HI_UNICODE_TYPING,
  "passage-hi-upsssc-kruti": HI_EGOVERNANCE_HEAD,
  "passage-en-ahc":
    "The record room of the High Court preserves old judgements, decrees and case files, which are now being scanned for digital access.",
  "passage-hi-ahc": HI_UNICODE_TYPING,
  "passage-en-rssb":
    "A lower division clerk in the secretariat types letters, maintains registers and keeps files moving between the sections without unnecessary delay.",
  "passage-hi-rssb": HI_EGOVERNANCE_HEAD,
  "passage-en-other-states":
    "State secretariats and high courts recruit typists who can reproduce official letters and orders quickly, neatly and without any careless errors.",
  "passage-hi-jharkhand": HI_OFFICE_TYPING_SKILL,
  "passage-en-numbers":
    "9398 6990 8090 1275 7910 3604 5950 5727 6218 9174 3691 1501 7980 9735 9437 2473 7424 2876 2384 9343 8948 1961 4527 7562 1762 6186 6743 5543 2575 9027 8604 1050 7886 2279 8378 6135 1357 7019 9580 9161",
};
