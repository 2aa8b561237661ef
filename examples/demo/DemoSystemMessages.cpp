/*
 * Supplies the German wording of the system messages as one table from message id to text, and
 * hands it to the project under the language id the caller names. The table is built once, on
 * first use, and is not changed afterwards. Non-ASCII letters are spelled as UTF-8 bytes, so the
 * strings do not depend on the encoding the compiler assumes for the source.
 */
#include "examples/demo/DemoSystemMessages.h"

#include <map>
#include <string>

namespace Demo {

namespace {

// UTF-8 of the umlauts and the sharp s.
#define AE "\xC3\xA4"
// A \x escape takes in every hex digit that follows it, so the letter needs a literal of its own.
// In message 24, "ftigt" written straight after the bytes would have its f read as part of the
// escape. The compiler ends each escape first and joins the neighbouring literals afterwards. The
// macros work only between closed quotes; inside a literal, AE would stay two plain letters.
#define OE "\xC3\xB6"
#define UE "\xC3\xBC"
#define SZ "\xC3\x9F"

// By message id; "%1" and "%2" are filled in as in the English texts. Ids 25 to 27 have no text.
const std::map<uint32_t, std::string>& GermanMessages()
{
    // A static local is built on the first call and lives until the program ends, so the returned
    // reference stays valid. Entries are found by id, so gaps do no harm, but of two entries with
    // the same id one would be dropped without an error. Placeholders are numbered, so a
    // translation may move them within the sentence but must keep their numbers: in message 49, %1
    // is the user and %2 the group. In message 3 the "!d!" belongs to the placeholder, unlike the
    // exclamation marks that end sentences. Each umlaut counts as two bytes in a string's size.
    static const std::map<uint32_t, std::string> texts = {
        {0, "%1"},
        {1, "%1"},
        {2, "Datei '%1' nicht gefunden oder nicht lesbar !"},
        {3, "Textnummer <%1!d!> aus Datei '%2' nicht lesbar !"},
        {4, "Startbild des Projekts (%1) nicht gefunden !"},
        {5, "Keine passende Datei gefunden (%1) !"},
        {6, "Kein Speicher mehr frei f" UE "r Funktion %1 !"},
        {7, "In der Textdatei '%1' fehlen Texte !"},
        {8, "Zugriff auf '%1' fehlgeschlagen mit Fehler '%2' !"},
        {9, "Die Funktion < %1 > wird nicht unterst" UE "tzt !"},
        {10, "Touch verschmutzt oder defekt !"},
        {11, "Datei '%1' kann nicht angelegt oder geschrieben werden !"},
        {12, "Kopfdaten der Datei ung" UE "ltig (%1) !"},
        {13, "Rezept mit Nummer < %1 > nicht gefunden"},
        {14, "Rezept ohne Namen kann nicht gespeichert werden !"},
        {15, "Der Rezeptname '%1' existiert bereits ! Bitte einen anderen Namen w" AE "hlen."},
        {16, "Ausf" UE "hrung der Funktion %1 fehlgeschlagen (%2) !"},
        {17, "Fehler im Skript '%1' !"},
        {18, "Datei '%1' nicht lesbar - Aufbau passt nicht !"},
        {19, "Keine Benutzerberechtigung f" UE "r '%1' !"},
        {20, "Kommunikation gest" OE "rt: '%1' !"},
        {21, "Nicht genug Speicherplatz frei (%1 kB)"},
        {22, "Gesch" UE "tzter oder ung" UE "ltiger Pfad (%1) !"},
        {23, "Drucker nicht bereit !"},
        {24, "Drucker besch" AE "ftigt !"},
        {28, "Drucker < %1 > nicht gefunden !"},
        {29, "%1 (%2)"},
        {30, "Anmeldung fehlgeschlagen: Benutzername oder Passwort falsch"},
        {31, "Benutzername ist leer"},
        {32, "Passwort ist leer"},
        {33, "Keine Gruppe gew" AE "hlt"},
        {34, "Ihr Passwort ist abgelaufen und muss ge" AE "ndert werden"},
        {35, "Zu viele fehlgeschlagene Anmeldungen, das Konto ist gesperrt"},
        {36, "Benutzer kann nicht angelegt werden: H" OE "chstzahl der Benutzer erreicht"},
        {37, "Gruppe '%1' existiert nicht"},
        {38, "Benutzer '%1' existiert nicht"},
        {39, "Benutzer '%1' existiert bereits"},
        {40, "Das neue Passwort muss sich vom aktuellen unterscheiden"},
        {41, "Das neue Passwort wurde schon einmal verwendet"},
        {42, "Neues Passwort nicht best" AE "tigt: die Eingaben stimmen nicht " UE "berein"},
        {43, "Kein Benutzer angemeldet. Bitte f" UE "r diese Aktion anmelden"},
        {44, "Benutzer '%1' ist gesperrt"},
        {45, "Passwort ist zu kurz. Mindestens %1 Zeichen eingeben"},
        {46, "Der angemeldete Benutzer kann nicht gesperrt werden"},
        {47, "Der angemeldete Benutzer kann nicht gel" OE "scht werden"},
        {48, "Keine Berechtigung, Benutzer in Gruppe '%1' anzulegen"},
        {49, "Keine Berechtigung, Benutzer '%1' in Gruppe '%2' zu l" OE "schen"},
        {50, "Keine Berechtigung, das Passwort von Benutzer '%1' zu " AE "ndern"},
        {51, "Keine Berechtigung, die Gruppe von Benutzer '%1' zu " AE "ndern"},
        {52, "Keine Berechtigung, Gruppe '%1' zu " AE "ndern"},
        {53, "Keine Berechtigung, Benutzer '%1' zu sperren"},
        {54, "Keine Berechtigung, Benutzer '%1' zu entsperren"},
        {55, "Keine Berechtigung, auf diesem Ger" AE "t Benutzer anzulegen"},
        {56, "Keine Berechtigung, auf diesem Ger" AE "t Benutzer zu l" OE "schen"},
        {57, "Keine Berechtigung, Passw" OE "rter zu " AE "ndern"},
        {58, "Keine Berechtigung, Gruppenzugeh" OE "rigkeiten zu " AE "ndern"},
        {59, "Keine Berechtigung, Benutzer zu sperren oder zu entsperren"},
        {60, "Benutzer '%1' angelegt"},
        {61, "Benutzer '%1' gel" OE "scht"},
        {62, "Benutzer '%1' gesperrt"},
        {63, "Benutzer '%1' entsperrt"},
        {64, "Passwort von Benutzer '%1' ge" AE "ndert"},
        {65, "Gruppe von Benutzer '%1' ge" AE "ndert"},
        {66, "Der Trend zeichnet auf. Zum Laden einer Datei bitte anhalten."},
        {67, "Aktualisierung n" OE "tig: '%1'"},
    };
    return texts;
}

} // namespace

void AddGermanSystemMessages(ProjectWriter::ProjectFolder& demo, uint32_t language)
{
    // Nothing here checks that the id stands for German: the texts are set for whichever language
    // is passed, so the caller must give the id of the German language file.
    demo.SetSystemMessageTexts(language, GermanMessages());
}

} // namespace Demo
