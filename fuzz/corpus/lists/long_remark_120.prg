5 100 200 club repeater on the hill, output shifted, tone 88.5 club repeater on the hill, output shifted, tone 88.5 club
6 300 400
