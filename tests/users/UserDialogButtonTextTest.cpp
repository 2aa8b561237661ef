// The buttons inside the user-management pop-ups show the value they edit: the entered name or
// group as it is, a password only as its fixed mask, and the key text while the value is empty.

#include "tests/users/UserFixture.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/style/ObjectPainter.h"
#include "objects/text/PageTextTarget.h"
#include "users/UserDialogHost.h"
#include "users/UserLists.h"

namespace UsersTest {
namespace {

// The text item of a button: keeps the last text it was given.
class ShownText final : public BoundItem, public PageTextTarget {
public:
    explicit ShownText(ScreenObjectCommon* owner) : BoundItem(owner, false) {}
    bool Draw(ObjectCanvas&) override { return true; }
    bool IsText() const override { return true; }
    void SetText(const std::string& text) override { shown = text; }
    std::string shown;
};

class DialogButtonTextTest : public UsersFixture {
protected:
    DialogButtonTextTest()
    {
        Start();
        host = std::make_unique<Users::UserDialogHost>(*users, Users::UserDialogServices{});
        host->SetButtonTexts([](int32_t kind, uint32_t) { return "key " + std::to_string(kind); });
    }

    std::unique_ptr<Users::UserDialogHost> host;
};

TEST_F(DialogButtonTextTest, PasswordButtonsShowTheMaskNeverTheText)
{
    struct Case {
        uint16_t kind;
        DisplayableValue& (Users::UserDialogValues::*value)();
        std::string entered;
        std::string shown;
    };
    const Case cases[] = {
        {1176, &Users::UserDialogValues::UserName, "anna", "anna"},
        {1177, &Users::UserDialogValues::MarkedGroup, "Operators", "Operators"},
        {1178, &Users::UserDialogValues::Password, "secret-1", "****"},
        {1179, &Users::UserDialogValues::PasswordEntry, "x", "****"},
        {1180, &Users::UserDialogValues::PasswordConfirmation, "a much longer secret", "****"},
    };
    Users::UserLists lists(*host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DisplayableValue& value = (host->Values().*c.value)();
        Users::UserDialogValues::SetText(value, "");
        ScreenObjectBase button(nullptr, nullptr);
        auto item = std::make_unique<ShownText>(&button.Common());
        ShownText& text = *item;
        button.Common().AddBoundItem(std::move(item));
        lists.AttachDialogButton(c.kind, 0, button.Common());
        EXPECT_EQ(text.shown, "key " + std::to_string(c.kind)) << "an empty value shows the key text";
        Users::UserDialogValues::SetText(value, c.entered);
        GuiCallQueue::Instance().RunAll();
        EXPECT_EQ(text.shown, c.shown);
        Users::UserDialogValues::SetText(value, "");
        GuiCallQueue::Instance().RunAll();
        EXPECT_EQ(text.shown, "key " + std::to_string(c.kind));
    }
}

} // namespace
} // namespace UsersTest
