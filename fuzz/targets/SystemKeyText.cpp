// The system key text file "syskeytext.xml": version, "data" texts and the key entries, read
// forward as the keyboards read it: once for the texts, once for the keys.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "utility/KeyTextXmlReader.h"

HMI_FUZZ_TARGET(system_key_text)
{
    using KTN::Utility::KeyTextXmlReader;
    const std::string path = Fuzz::WriteScratchFile("lang/syskeytext.xml", data, size);
    for (const bool keys : {false, true}) {
        std::unique_ptr<KeyTextXmlReader> reader = KeyTextXmlReader::Create();
        if (!reader->Open(path)) {
            KeyTextXmlReader::Release(reader);
            return;
        }
        int32_t id = 0;
        if (!keys) {
            std::string text;
            while (reader->ReadData(id, text)) {
            }
        } else {
            std::string k200;
            std::string k201;
            std::string k202;
            std::string k203;
            while (reader->ReadKeyEntry("key", id, k200, k201, k202, k203)) {
            }
        }
        reader->ErrorText();
        KeyTextXmlReader::Release(reader);
    }
}
