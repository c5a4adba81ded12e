#pragma once

// Folder and file routines of the Util module.
