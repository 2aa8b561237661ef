#pragma once
// The one place where a field of the project header becomes a setting of the project root: a
// table of rules, each naming its header field through the layout table and the root's setter.
// The header readers apply the rules of their group in table order.

class ProjectRoot;
class ProjectSectionHeader;

namespace ProjectHeaderSettings {

// The first header reader stores these before the tags are read, the second after the
// system-message settings and the permissions.
enum class Group { First, Second };

void Apply(const ProjectSectionHeader& header, ProjectRoot& root, Group group);

} // namespace ProjectHeaderSettings
