/*
 * Maps one AT-SPI accessible object onto the Element interface. Each query first checks that the
 * shared session is still ready, makes its libatspi call with a GError slot, and turns any error
 * into nullopt, nullptr or false. The toolkit role is fetched once and cached, and mapRole turns
 * it into a Role, sometimes by asking for states, the first child or attributes. Elements made
 * with an owning process id can fall back to the X11 window list, found by title, for position,
 * size and raising. Children and parents are wrapped with the same Context, so they share the
 * session and the X connection.
 */
#include "platform/ax/AtspiElement.h"

#include <strings.h>

#include <cmath>

#include "platform/ax/AtspiTableRow.h"

namespace vnl::ax {
namespace {

// Where web content and some toolkits say that an entry is a search field.
constexpr const char* kRolesAttribute = "xml-roles";
// Matched as a substring of the attribute's value, so a value listing several roles that includes
// it also counts.
constexpr const char* kSearchRole = "searchbox";

// Default actions by name, most specific first; toolkits differ ("Press" in
// Qt, "click" in GTK, "Toggle" on Qt's radio buttons and check boxes).
constexpr std::initializer_list<const char*> kPressActions = {"press", "click", "activate",
                                                              "toggle"};
// Searched in this order; the first listed name that the element offers wins (see actionIndex).
constexpr std::initializer_list<const char*> kConfirmActions = {"activate", "confirm"};

// Toggles report their state as a number: 1 when checked or pressed, 0 otherwise.
constexpr double kOn = 1;
constexpr double kOff = 0;

// Plain grouping roles; mapRole tells a radio group from an ordinary group by the group's first
// child.
bool isContainer(AtspiRole role) {
    switch (role) {
        case ATSPI_ROLE_PANEL:
        case ATSPI_ROLE_FILLER:
        case ATSPI_ROLE_GROUPING:
        case ATSPI_ROLE_SECTION:
        case ATSPI_ROLE_FORM:
        case ATSPI_ROLE_VIEWPORT:
            return true;
        default:
            return false;
    }
}

// Roles that need nothing more than the toolkit's role.
std::optional<Role> directRole(AtspiRole role) {
    // Roles left out here, such as entry, text and the containers, get a further look in mapRole.
    switch (role) {
        case ATSPI_ROLE_APPLICATION:
            return Role::Application;
        case ATSPI_ROLE_FRAME:
        case ATSPI_ROLE_WINDOW:
        case ATSPI_ROLE_DIALOG:
        case ATSPI_ROLE_ALERT:
        case ATSPI_ROLE_FILE_CHOOSER:
            return Role::Window;
        case ATSPI_ROLE_PUSH_BUTTON:
            return Role::Button;
        case ATSPI_ROLE_TOGGLE_BUTTON:
        case ATSPI_ROLE_CHECK_BOX:
            return Role::CheckBox;
        case ATSPI_ROLE_RADIO_BUTTON:
            return Role::RadioButton;
        case ATSPI_ROLE_PASSWORD_TEXT:
        case ATSPI_ROLE_SPIN_BUTTON:
            return Role::TextField;
        case ATSPI_ROLE_LABEL:
        case ATSPI_ROLE_STATIC:
        case ATSPI_ROLE_CAPTION:
            return Role::StaticText;
        case ATSPI_ROLE_TABLE:
        case ATSPI_ROLE_TREE_TABLE:
        case ATSPI_ROLE_TREE:
            return Role::Table;
        case ATSPI_ROLE_TABLE_ROW:
            return Role::Row;
        case ATSPI_ROLE_TABLE_CELL:
            return Role::Cell;
        case ATSPI_ROLE_SCROLL_PANE:
            return Role::ScrollArea;
        case ATSPI_ROLE_SPLIT_PANE:
            return Role::SplitGroup;
        case ATSPI_ROLE_CANVAS:
        case ATSPI_ROLE_DRAWING_AREA:
        case ATSPI_ROLE_LAYERED_PANE:
            return Role::LayoutArea;
        case ATSPI_ROLE_SLIDER:
            return Role::Slider;
        case ATSPI_ROLE_TOOL_BAR:
            return Role::Toolbar;
        case ATSPI_ROLE_PAGE_TAB_LIST:
            return Role::TabGroup;
        default:
            return std::nullopt;
    }
}

bool isToggle(Role role) {
    return role == Role::CheckBox || role == Role::RadioButton;
}

}  // namespace

AtspiElement::AtspiElement(Context context, GObjectRef<AtspiAccessible> object,
                           std::optional<pid_t> windowOf)
    : context_(std::move(context)), object_(std::move(object)), windowOf_(windowOf) {}

// A null object gives a null pointer, so callers see no element rather than an empty one.
ElementPtr AtspiElement::wrap(GObjectRef<AtspiAccessible> object) const {
    if (!object)
        return nullptr;
    return std::make_shared<AtspiElement>(context_, std::move(object));
}

std::optional<AtspiRole> AtspiElement::toolkitRole() {
    // The role is asked for once per element; a failed lookup is not cached, so the next call
    // tries again.
    if (role_)
        return role_;
    if (!context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    AtspiRole role = atspi_accessible_get_role(object_.get(), error.out());
    if (error.failed())
        return std::nullopt;
    role_ = role;
    return role_;
}

GObjectRef<AtspiStateSet> AtspiElement::states() {
    if (!context_.session->ready())
        return {};
    // Clearing forces a fresh state set from the application on every call, at the cost of a round
    // trip.
    atspi_accessible_clear_cache(object_.get());
    return GObjectRef<AtspiStateSet>(atspi_accessible_get_state_set(object_.get()));
}

// Having no state set, for example when the session is not ready, counts as the state being
// absent.
bool AtspiElement::hasState(AtspiStateType state) {
    auto set = states();
    return set && atspi_state_set_contains(set.get(), state);
}

bool AtspiElement::firstChildIsRadioButton() {
    if (!context_.session->ready())
        return false;
    GErrorSlot error;
    GObjectRef<AtspiAccessible> first(
        atspi_accessible_get_child_at_index(object_.get(), 0, error.out()));
    // An element without children, or whose first child cannot be read, is not a radio group.
    if (!first || error.failed() || !context_.session->ready())
        return false;
    GErrorSlot roleError;
    return atspi_accessible_get_role(first.get(), roleError.out()) == ATSPI_ROLE_RADIO_BUTTON &&
           !roleError.failed();
}

bool AtspiElement::isSearchField() {
    if (!context_.session->ready())
        return false;
    GErrorSlot error;
    // The caller owns the attribute table, which is released below after the lookup.
    GHashTable* attributes = atspi_accessible_get_attributes(object_.get(), error.out());
    if (attributes == nullptr)
        return false;
    auto* roles = static_cast<const char*>(g_hash_table_lookup(attributes, kRolesAttribute));
    bool search =
        roles != nullptr && std::string_view(roles).find(kSearchRole) != std::string_view::npos;
    g_hash_table_unref(attributes);
    return search;
}

Role AtspiElement::mapRole(AtspiRole role) {
    // The order matters: direct roles first, then entries, then text judged by its states, then
    // containers, and Other for the rest.
    if (auto direct = directRole(role))
        return *direct;
    if (role == ATSPI_ROLE_ENTRY)
        return Role::TextField;
    if (role == ATSPI_ROLE_TEXT) {
        if (!hasState(ATSPI_STATE_EDITABLE))
            return Role::StaticText;
        // Editable single-line text is a TextField, while editable multi-line text maps to Other.
        return hasState(ATSPI_STATE_MULTI_LINE) ? Role::Other : Role::TextField;
    }
    if (isContainer(role))
        return firstChildIsRadioButton() ? Role::RadioGroup : Role::Group;
    return Role::Other;
}

std::optional<Element::Basics> AtspiElement::basics() {
    auto role = toolkitRole();
    if (!role)
        return std::nullopt;
    Basics basics;
    basics.role = mapRole(*role);
    // Only text fields are checked for the search subrole, since the check costs an attribute
    // query.
    if (basics.role == Role::TextField && isSearchField())
        basics.subrole = Subrole::SearchField;
    if (!context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    basics.identifier = takeString(atspi_accessible_get_accessible_id(object_.get(), error.out()))
                            .value_or(std::string());
    // An element without an accessible id falls back to its description as its identifier, and to
    // an empty string if that is missing too.
    if (basics.identifier.empty())
        basics.identifier = description().value_or(std::string());
    return basics;
}

std::optional<ElementList> AtspiElement::children() {
    if (!context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    gint count = atspi_accessible_get_child_count(object_.get(), error.out());
    // A negative count is treated as a failure as well.
    if (error.failed() || count < 0)
        return std::nullopt;
    ElementList list;
    for (gint i = 0; i < count; ++i) {
        if (!context_.session->ready())
            return std::nullopt;
        GErrorSlot childError;
        GObjectRef<AtspiAccessible> child(
            atspi_accessible_get_child_at_index(object_.get(), i, childError.out()));
        // One failing child fails the whole list, while a null child returned without an error is
        // skipped.
        if (childError.failed())
            return std::nullopt;
        if (child)
            list.push_back(wrap(std::move(child)));
    }
    return list;
}

ElementPtr AtspiElement::parent() {
    if (!context_.session->ready())
        return nullptr;
    GErrorSlot error;
    GObjectRef<AtspiAccessible> parent(atspi_accessible_get_parent(object_.get(), error.out()));
    // A root returns a null object with no error, which wrap turns into nullptr.
    return error.failed() ? nullptr : wrap(std::move(parent));
}

std::optional<std::string> AtspiElement::title() {
    if (!context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    auto name = takeString(atspi_accessible_get_name(object_.get(), error.out()));
    // A name read along with an error is discarded even if a string came back.
    return error.failed() ? std::nullopt : name;
}

std::optional<std::string> AtspiElement::description() {
    if (!context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    auto text = takeString(atspi_accessible_get_description(object_.get(), error.out()));
    return error.failed() ? std::nullopt : text;
}

Value AtspiElement::value() {
    auto role = toolkitRole();
    if (!role)
        return {};
    auto mapped = mapRole(*role);
    // Check boxes, toggle buttons and radio buttons answer 1 or 0 from their states rather than
    // from a value interface.
    if (isToggle(mapped)) {
        auto set = states();
        if (!set)
            return {};
        bool on = atspi_state_set_contains(set.get(), ATSPI_STATE_CHECKED) ||
                  atspi_state_set_contains(set.get(), ATSPI_STATE_PRESSED);
        return on ? kOn : kOff;
    }
    // Next come a numeric value interface, then text contents, then a static text's name; the
    // first that applies decides, and a read error there gives an empty value without trying the
    // next.
    if (auto number = iface(&atspi_accessible_get_value_iface); number) {
        if (!context_.session->ready())
            return {};
        GErrorSlot error;
        double current = atspi_value_get_current_value(number.get(), error.out());
        return error.failed() ? Value{} : Value{current};
    }
    if (auto text = iface(&atspi_accessible_get_text_iface); text) {
        if (!context_.session->ready())
            return {};
        GErrorSlot error;
        // An end offset of -1 asks for the text through to its end.
        auto content = takeString(atspi_text_get_text(text.get(), 0, -1, error.out()));
        if (!error.failed() && content)
            return *content;
        return {};
    }
    if (mapped == Role::StaticText) {
        if (auto label = title())
            return *label;
    }
    return {};
}

std::optional<std::string> AtspiElement::valueDescription() {
    auto number = iface(&atspi_accessible_get_value_iface);
    if (!number || !context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    auto text = takeString(atspi_value_get_text(number.get(), error.out()));
    // An empty description is reported as none.
    if (error.failed() || !text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<AtspiRect> AtspiElement::extents() {
    auto component = iface(&atspi_accessible_get_component_iface);
    if (!component || !context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    AtspiRect* rect =
        atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, error.out());
    // The rect is copied and freed before the error is checked, so it is released even when an
    // error comes back with it.
    if (rect == nullptr)
        return std::nullopt;
    AtspiRect copy = *rect;
    g_free(rect);
    if (error.failed())
        return std::nullopt;
    return copy;
}

std::optional<x11::XTopLevelWindows::Frame> AtspiElement::x11Frame() {
    if (!windowOf_)
        return std::nullopt;
    auto name = title();
    if (!name)
        return std::nullopt;
    // The X window is looked up by the owning process id and the window's title; without either,
    // no frame is found.
    auto window = context_.x11->find(*windowOf_, *name);
    return window ? context_.x11->frame(*window) : std::nullopt;
}

std::optional<Point> AtspiElement::position() {
    auto rect = extents();
    // A window without a screen position in AT-SPI (toolkits that only know
    // window-relative coordinates) is measured on the X server instead.
    if ((!rect || (rect->width <= 0 && rect->height <= 0)) && windowOf_) {
        if (auto frame = x11Frame())
            return Point{frame->position.x, frame->position.y};
    }
    if (!rect)
        return std::nullopt;
    return Point{static_cast<double>(rect->x), static_cast<double>(rect->y)};
}

std::optional<Size> AtspiElement::size() {
    auto rect = extents();
    // The fallback needs both width and height to be zero or less; a rect of 0 by 20 is used just
    // as AT-SPI gives it.
    if ((!rect || (rect->width <= 0 && rect->height <= 0)) && windowOf_) {
        if (auto frame = x11Frame())
            return Size{frame->size.width, frame->size.height};
    }
    if (!rect)
        return std::nullopt;
    return Size{static_cast<double>(rect->width), static_cast<double>(rect->height)};
}

std::optional<ElementList> AtspiElement::selectedRows() {
    auto table = iface(&atspi_accessible_get_table_iface);
    if (!table || !context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    // The array of row indices is freed after the rows are built and before the error is checked.
    GArray* rows = atspi_table_get_selected_rows(table.get(), error.out());
    if (rows == nullptr)
        return std::nullopt;
    ElementList list;
    // The rows keep a shared reference to this element and to its table interface, so this element
    // must be owned by a shared_ptr for shared_from_this to work.
    auto self = std::static_pointer_cast<AtspiElement>(shared_from_this());
    for (guint i = 0; i < rows->len; ++i)
        list.push_back(std::make_shared<AtspiTableRow>(self, table, g_array_index(rows, gint, i)));
    g_array_free(rows, TRUE);
    if (error.failed())
        return std::nullopt;
    return list;
}

std::optional<long> AtspiElement::rowIndex() {
    // Plain elements have no row index, so RowIndex on them answers Failed in the helper.
    return std::nullopt;
}

bool AtspiElement::setValue(std::string_view text) {
    auto editable = iface(&atspi_accessible_get_editable_text_iface);
    if (!editable || !context_.session->ready())
        return false;
    // Copied because a string_view need not end in a null character, which the C call requires.
    std::string copy(text);
    GErrorSlot error;
    return atspi_editable_text_set_text_contents(editable.get(), copy.c_str(), error.out()) &&
           !error.failed();
}

std::optional<gint> AtspiElement::actionIndex(std::initializer_list<const char*> names) {
    auto action = iface(&atspi_accessible_get_action_iface);
    if (!action || !context_.session->ready())
        return std::nullopt;
    GErrorSlot error;
    gint count = atspi_action_get_n_actions(action.get(), error.out());
    if (error.failed())
        return std::nullopt;
    std::vector<std::string> available;
    // Names are gathered first, with a failed read giving an empty string, so that positions stay
    // aligned with the action numbers.
    for (gint i = 0; i < count; ++i) {
        if (!context_.session->ready())
            return std::nullopt;
        GErrorSlot nameError;
        available.push_back(
            takeString(atspi_action_get_action_name(action.get(), i, nameError.out()))
                .value_or(std::string()));
    }
    // The outer loop runs over the wanted names, so the list's order decides: an element offering
    // both click and Press gets Press.
    for (const char* wanted : names) {
        for (std::size_t i = 0; i < available.size(); ++i) {
            if (strcasecmp(available[i].c_str(), wanted) == 0)
                return static_cast<gint>(i);
        }
    }
    return std::nullopt;
}

bool AtspiElement::press() {
    // The action interface is fetched again here because actionIndex does not hand back the one it
    // used.
    auto index = actionIndex(kPressActions);
    auto action = iface(&atspi_accessible_get_action_iface);
    if (!index || !action || !context_.session->ready())
        return false;
    GErrorSlot error;
    return atspi_action_do_action(action.get(), *index, error.out()) && !error.failed();
}

bool AtspiElement::confirm() {
    auto index = actionIndex(kConfirmActions);
    // Toolkits that take an edited text as it is set have nothing to commit.
    if (!index)
        return true;
    // Found actions still need the interface and a ready session; losing either fails the confirm.
    auto action = iface(&atspi_accessible_get_action_iface);
    if (!action || !context_.session->ready())
        return false;
    GErrorSlot error;
    return atspi_action_do_action(action.get(), *index, error.out()) && !error.failed();
}

bool AtspiElement::raise() {
    if (!windowOf_)
        return false;
    auto name = title();
    if (!name)
        return false;
    auto window = context_.x11->find(*windowOf_, *name);
    // Raising works only for elements that carry an owning process id, and it goes through the X
    // server rather than AT-SPI.
    return window && context_.x11->raise(*window);
}

bool AtspiElement::isActive() {
    // AtspiAccessibility::windows uses this to move the active window to the front.
    return hasState(ATSPI_STATE_ACTIVE);
}

}  // namespace vnl::ax
