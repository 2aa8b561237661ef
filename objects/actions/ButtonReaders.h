#pragma once
// The readers of buttons and action pictures.

#include <memory>

class DialogListFactoryAbs;
class ObjectReaderTable;

void RegisterButtonReaders(ObjectReaderTable& table);

// For the tables of keyboard and dialog screens: type 2000 is read in its compact form, and the
// dialog's list box is made by `lists` (null: an inert object of its rectangle).
void RegisterKeyboardButtonReaders(ObjectReaderTable& table, std::shared_ptr<DialogListFactoryAbs> lists = nullptr);
