/*
 * Makes serialized sliders readable by entering SerializedSlider in the table under the slider
 * type.
 */
#include "controls/valuefields/ValueFieldReaders.h"

#include "controls/valuefields/SerializedSlider.h"
#include "objects/reading/ObjectReaderTable.h"
#include "project/ScreenObjectTypes.h"

void RegisterValueFieldReaders(ObjectReaderTable& table) { table.Add<SerializedSlider>(ScreenObjectType::Slider); }
