/*
 * Makes German, language 1, out of the English texts the project already holds. AddGermanTexts
 * walks the texts of language 0 and passes each to GermanText, which looks in the dictionary and
 * then asks SameInGerman whether the English may stand unchanged. An empty result means "no
 * translation known", and the callers handle it differently: standard texts are left out, alarm
 * texts keep their English. Because the English is read at the moment of the call, it has to be
 * complete by then, or later texts get no German.
 */
#include "examples/demo/DemoGerman.h"
#include "examples/demo/DemoSystemMessages.h"

#include <cctype>

namespace Demo {

namespace {

// UTF-8 of the umlauts and the sharp s.
#define AE "\xC3\xA4"
// The letters are macros so that they stand as separate literals which the compiler joins. A hex
// escape takes in every hex digit after it: written in one literal, "\xBCck" would read the c as
// part of the number, while UE "ck" ends the escape at the closing quote. Keep the split wherever
// a letter from a to f or a digit follows.
#define OE "\xC3\xB6"
#define UE "\xC3\xBC"
#define UE_UP "\xC3\x9C"
#define SZ "\xC3\x9F"

// The key is the whole English text, not an id, so one entry serves every place that shows the
// same words. The match is exact, including case, punctuation and line breaks: "Start" and "Start
// batch" are separate entries.
const std::map<std::string, std::string>& Dictionary()
{
    // Built once, on the first call, and shared by later ones. If a key is listed twice, only one
    // of its entries is kept, without any message, so look for an existing key before adding one.
    // Translations have to keep placeholders such as <%> and should break lines so that they still
    // fit the English text's box.
    static const std::map<std::string, std::string> words = {
        {"Overview", UE_UP "bersicht"},
        {"Settings", "Einstellungen"},
        {"Back", "Zur" UE "ck"},
        {"Tank level", "F" UE "llstand"},
        {"Temperature", "Temperatur"},
        {"Pieces", "St" UE "ckzahl"},
        {"Conveyor speed", "F" OE "rderband"},
        {"Pressure", "Druck"},
        {"Line settings", "Linie"},
        {"Process settings", "Prozess"},
        {"Details", "Details"},
        {"Close", "Schlie" SZ "en"},
        {"The settings lie on two pages:\n\"Page >\" and \"< Page\" turn them.",
         "Die Einstellungen stehen auf\nzwei Seiten: \"Seite >\", \"< Seite\"."},
        {"Level setpoint", "F" UE "ll-Sollwert"},
        {"Batch", "Charge"},
        {"Alarms", "Alarme"},
        {"Simulate level high", "F" UE "llstand hoch"},
        {"Acknowledge all", "Alle quittieren"},
        {"Export history", "Historie exportieren"},
        {"No alarm pending", "Kein Alarm"},
        {"Alarm pending", "Alarm steht an"},
        {"Simulate conveyor slow", "Band zu langsam"},
        {"Simulate batch finished", "Charge fertig"},
        {"Export writes data/hist.csv", "Export schreibt data/hist.csv"},
        {"Line up", "Zeile auf"},
        {"Line down", "Zeile ab"},
        {"Confirm", "Quittieren"},
        {"History", "Historie"},
        {"Priority", "Priorit" AE "t"},
        {"Print", "Drucken"},
        {"Log", "Protokoll"},
        {"User action log", "Bedienprotokoll"},
        {"Log on/off", "Protokoll ein/aus"},
        {"Write log", "Protokoll schreiben"},
        {"Shift note", "Schichtnotiz"},
        {"PLC off/on", "SPS aus/ein"},
        {"Files: userlog/DEMO_<date>_<n>.csv in the project folder",
         "Dateien: userlog/DEMO_<Datum>_<n>.csv im Projektordner"},
        {"Messages", "Meldungen"},
        {"Products", "Produkte"},
        {"Trends", "Trends"},
        {"Tank level and temperature, one sample a second (600 kept)",
         "F" UE "llstand und Temperatur, ein Wert pro Sekunde (600 bleiben)"},
        {"Recording: off", "Aufzeichnung: aus"},
        {"Recording: on", "Aufzeichnung: ein"},
        {"Motor trend: starts with the motor, stops 5 samples after it",
         "Motor-Trend: startet mit dem Motor, endet 5 Werte danach"},
        {"Motor: off", "Motor: aus"},
        {"Motor: on", "Motor: ein"},
        {"Motor trend: idle", "Motor-Trend: bereit"},
        {"Motor trend: recording", "Motor-Trend: zeichnet"},
        {"Motor interval (s)", "Motor-Takt (s)"},
        {"Arrays", "Felder"},
        {"Recipe values", "Rezeptwerte"},
        {"Pressure over level: off", "Druck " UE "ber F" UE "llstand: aus"},
        {"Pressure over level: on", "Druck " UE "ber F" UE "llstand: ein"},
        {"The recipe's values over their positions; type new ones beside it",
         "Die Werte des Rezepts " UE "ber ihren Positionen; neue daneben eingeben"},
        {"Value 1", "Wert 1"},
        {"Value 2", "Wert 2"},
        {"Value 3", "Wert 3"},
        {"Value 4", "Wert 4"},
        {"Recipes", "Rezepte"},
        {"Load selected", "Auswahl laden"},
        {"Save", "Speichern"},
        {"Batch name", "Chargenname"},
        {"Loaded entry", "Geladener Eintrag"},
        {"The buttons act on the entry\nselected in the list.", "Die Tasten wirken auf den\ngew" AE "hlten Eintrag."},
        {"The entry holds data. Overwrite it?", "Der Eintrag enth" AE "lt Daten. " UE_UP "berschreiben?"},
        {"Yes", "Ja"},
        {"Save as", "Speichern als"},
        {"Save next", "Als nächsten"},
        {"Search", "Suchen"},
        {"Parameters", "Parameter"},
        {"Sort by ID", "Nach ID"},
        {"Sort by name", "Nach Name"},
        {"Descending", "Absteigend"},
        {"Filter", "Filter"},
        {"Save CSV", "CSV speichern"},
        {"Search text", "Suchtext"},
        {"Up", "Auf"},
        {"Down", "Ab"},
        {"Touch a selected row again to edit its value.", "Gew" AE "hlte Zeile erneut ber" UE "hren zum Bearbeiten."},
        {"Conveyor speed\n(locked while the motor runs)", "F" OE "rderband\n(gesperrt bei laufendem Motor)"},
        {"Oven temperature", "Ofentemperatur"},
        {"Pressure setpoint\n(locked on level warning)", "Drucksollwert\n(gesperrt bei F" UE "llstandswarnung)"},
        {"Piece counter", "St" UE "ckz" AE "hler"},
        {"Seconds running", "Laufzeit (s)"},
        {"Start batch", "Start Charge"},
        {"Close all", "Alle schlie" SZ "en"},
        {"More", "Mehr"},
        {"Language", "Sprache"},
        {"Show a system message", "Systemmeldung zeigen"},
        {"< Page", "< Seite"},
        {"Page >", "Seite >"},
        {"This screen is taller than the display: drag it up.",
         "Dieses Bild ist h" OE "her als die Anzeige: nach oben ziehen."},
        {"The lower half of the screen", "Die untere H" AE "lfte des Bildes"},
        {"Printing", "Druckt"},
        {"Printer", "Drucker"},
        {"Report", "Bericht"},
        {"Printed on", "Gedruckt auf"},
        {"Print list", "Liste drucken"},
        {"Shift report", "Schichtbericht"},
        {"Page 1 of 3", "Seite 1 von 3"},
        {"Page 2 of 3", "Seite 2 von 3"},
        {"Page 3 of 3", "Seite 3 von 3"},
        {"Users", "Benutzer"},
        {"User name", "Benutzername"},
        {"Password", "Passwort"},
        {"Login", "Anmelden"},
        {"Logout", "Abmelden"},
        {"Logged in", "Angemeldet"},
        {"Group", "Gruppe"},
        {"Reset counters", "Z" AE "hler zur" UE "cksetzen"},
        {"Only the group Operators may reset.", "Nur die Gruppe Operators darf zur" UE "cksetzen."},
        {"Change password", "Passwort " AE "ndern"},
        {"PLC password of 'shift'", "SPS-Passwort von 'shift'"},
        {"Current password", "Aktuelles Passwort"},
        {"New password", "Neues Passwort"},
        {"Repeat new password", "Passwort wiederholen"},
        {"Cancel", "Abbrechen"},
        {"Camera", "Kamera"},
        {"Start", "Start"},
        {"Stop", "Stopp"},
        {"Capture", "Foto"},
        {"Pictures go to the project's captures/", "Bilder gehen in den Ordner captures/ des Projekts"},
        {"Save as...", "Sichern..."},
        {"Picture...", "Bild..."},
        {"Play", "Abspielen"},
        {"Pause", "Pause"},
        {"Tank level above 90!", "F" UE "llstand " UE "ber 90!"},
        {"Tank level normal", "F" UE "llstand normal"},
        {"Level min / max", "Stand min / max"},
        {"Loaded?", "Geladen?"},
        {"Protect", "Sch" UE "tzen"},
        {"Rename", "Umbenennen"},
        {"Special", "Spezial"},
        {"Programs, clock and text entry", "Programme, Uhr und Texteingabe"},
        {"Run program", "Programm starten"},
        {"Clock +1 h", "Uhr +1 h"},
        {"Clock -1 h", "Uhr -1 h"},
        {"Note", "Notiz"},
        {"Each key leaves its line in the user action log (Log screen).",
         "Jede Taste schreibt eine Zeile ins Bedienprotokoll (Protokoll)."},
        {"Last full hour", "Letzte volle Stunde"},
        {"Time", "Uhrzeit"},
        {"< Older", "< \xC3\x84lter"},
        {"Newer >", "Neuer >"},
        {"Zoom +", "Zoom +"},
        {"Zoom -", "Zoom -"},
        {"Auto-scroll", "Mitlaufen"},
        {"Newest", "Neueste"},
        {"< Ruler", "< Lineal"},
        {"Ruler >", "Lineal >"},
        {"At the ruler", "Am Lineal"},
        {"Save archive", "Archiv sichern"},
        {"Load...", "Laden..."},
        {"Enter", "Eingabe"},
        {"Del", "Entf"},
        {"Clear", "L" OE "schen"},
        {"Space", "Leer"},
        {"PgUp", "Bild \xE2\x86\x91"},
        {"PgDn", "Bild \xE2\x86\x93"},
        {"Min", "Min"},
        {"Max", "Max"},
        {"Tank level alarm: level at <%>", "F" UE "llstandsalarm: F" UE "llstand bei <%>"},
        {"Conveyor running slow", "F" OE "rderband zu langsam"},
        {"Batch finished: the filling line is ready, load the next recipe and start the next batch",
         "Charge fertig: die Abf" UE "llung ist bereit, das n" AE "chste Rezept laden und die n" AE "chste Charge starten"},
        {"pcs", "Stk."},
        {"Unit", "Einheit"},
    };
    return words;
}

} // namespace

// Tells a text that needs no translation from one whose translation was forgotten. Words that the
// dictionary maps to themselves, such as "Trends", are listed here too, so the answer is right
// without a look into the dictionary.
bool SameInGerman(const std::string& english)
{
    // The product designations of the Settings screen's lists among them: the PLC's batch name takes
    // them as shown, so they read the same in every language.
    static const char* const same[] = {"Tanks", "Motor", "English", "Deutsch", "OK",    "Start", "Filter",
                                       "Details", "Trends", "Butter", "Pause", "Min", "Max",   "Zoom +",
                                       "Zoom -", "Flour", "Sugar", "Salt", "Yeast", "Milk", "Eggs",
                                       "Cocoa", "Honey", "Oats", "Operators"};
    // The whole text has to match, so "Motor" passes and "Motor: on" does not.
    for (const char* word : same) {
        if (english == word) {
            return true;
        }
    }
    // Numbers, units, key captions and placeholders: no letters, or a single letter, or a unit.
    std::size_t letters = 0;
    for (const char c : english) {
        // The cast is needed because bytes of a UTF-8 sequence can be negative as char, and
        // isalpha is undefined for such values.
        letters += std::isalpha(static_cast<unsigned char>(c)) != 0 ? 1 : 0;
    }
    // "< 5" has no letter and passes, and so does a caption of one letter. "pcs" has three and is
    // not among the units, which is why it has a dictionary entry. A degree sign lets a text pass
    // whatever its length, so a sentence containing one stays English unless the dictionary has
    // it.
    return letters <= 1 || english.find("\xC2\xB0") != std::string::npos || english == "bar" ||
           english == "m/min" || english == "%";
}

// Returns the German text, the English one where both read the same, or an empty string where
// nothing is known.
std::string GermanText(const std::string& english)
{
    const auto found = Dictionary().find(english);
    // The dictionary comes first, so an entry there wins over the rules of SameInGerman.
    if (found != Dictionary().end()) {
        return found->second;
    }
    // The empty string keeps a gap visible to the caller; returning the English here would make it
    // look translated.
    return SameInGerman(english) ? english : std::string();
}

// The language numbers are fixed: 0 is read and 1 is written.
void AddGermanTexts(ProjectWriter::ProjectFolder& demo)
{
    std::map<uint32_t, std::string> german;
    for (const auto& [id, english] : demo.LanguageTexts(0)) {
        // A text without a translation gets no entry at all. An empty entry would count as a text
        // of its own, whereas a missing one is left to the fallback set below.
        if (const std::string text = GermanText(english); !text.empty()) {
            german[id] = text;
        }
    }
    demo.AddLanguageTexts(1, german);
    std::map<uint32_t, std::string> alarms;
    for (const auto& [id, english] : demo.AlarmTexts(0)) {
        // Alarm texts do not rely on the fallback: each id of language 0 gets an entry in language
        // 1, in English if need be, so both languages have the same set of alarms.
        const std::string text = GermanText(english);
        alarms[id] = text.empty() ? english : text;
    }
    demo.SetAlarmTexts(1, alarms);
    // Language 1 falls back to language 0, which covers the ids skipped in the first loop.
    demo.SetLanguageFallback(1, 0);
    // The system messages have their own table and are translated apart from the dictionary's
    // texts, for the same language number.
    AddGermanSystemMessages(demo, 1);
}

} // namespace Demo
