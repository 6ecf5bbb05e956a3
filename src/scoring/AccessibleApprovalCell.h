#pragma once

// An approval row reads as a check box: its title the name, its category and the team's answer
// the description, checked when the host accepted it; its one action toggles it as a tap does.
// Installed by the first row made (Qt keeps a factory once).
void installAccessibleApprovalCell();
