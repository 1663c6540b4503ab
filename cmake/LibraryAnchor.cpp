// QuarnFoundation is assembled from several module folders; this file lets the target exist before they add to it.
